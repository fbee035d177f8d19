/*
 * Checks BondDocument against libxml2 itself: elements given to add() must yield the same tree
 * that the parser builds from equivalent text. Trees are compared by their dumped bytes, so a
 * difference in escaping, line ends or node order that reaches the dump fails the test. The first
 * test covers accepted elements, singly and accumulated; the second covers refused ones, using a
 * dump taken beforehand as the reference.
 */
#include "batch/xml/BondDocument.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace renditor;

namespace {

QByteArray serialised(xmlDoc* doc) {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &bytes, &size);
    // The QByteArray takes its own copy, so the buffer libxml2 allocated can be freed before
    // returning.
    QByteArray text(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);
    return text;
}

// What a parser makes of the same text, blanks between elements left out.
QByteArray parsed(const QByteArray& elements) {
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<bonds>" + elements + "</bonds>\r\n";
    xmlDoc* doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    // A failed parse gives a text that no dump can equal, so a badly written case fails the
    // comparison instead of passing unnoticed. xmlFreeDoc accepts the null document.
    const QByteArray result = doc ? serialised(doc) : QByteArray("not well-formed");
    xmlFreeDoc(doc);
    return result;
}

TEST(BondDocumentTest, HoldsWhatAParserReadsFromTheSameText) {
    const QByteArray cases[] = {
        // As the line processor writes a good line.
        "<bond>\r\n<DescrizioneTitolo>BTP 4,50%</DescrizioneTitolo>\r\n<CodiceTitolo>IT1"
        "</CodiceTitolo>\r\n<Duration>2,6418</Duration>\r\n</bond>\r\n",
        // References, line ends inside a value, a value of blanks, an empty value, long text.
        "<bond>\r\n<DescrizioneTitolo>A &amp; B &lt;c&gt; &quot;d&quot; &#233;&#x20AC;</"
        "DescrizioneTitolo>\r\n<CodiceTitolo>uno\rdue\r\ntre\ttab</CodiceTitolo>\r\n"
        "<DataEmissione>   </DataEmissione>\r\n<PrezzoEmissione></PrezzoEmissione>\r\n"
        "<Note>una descrizione lunga più di sedici byte, in \xc3\xa8 UTF-8 "
        "\xf0\x9f\x92\xb6</Note>\r\n"
        "<Errori>\r\n<Errore>x</Errore>\r\n</Errori>\r\n</bond>\r\n",
        // Markup the quick reader leaves to the parser.
        "<bond id=\"7\">\r\n<X>1</X>\r\n</bond>\r\n",
        "<bond>\r\n<X><![CDATA[<a>]]></X>\r\n<!-- nota -->\r\n</bond>\r\n",
        "<bond>\r\n<X>testo <b>misto</b> qui</X>\r\n</bond>\r\n",
        "<bond>\r\n<X>a > b</X>\r\n</bond>\r\n",
    };
    // Receives the cases in turn, to show that one element does not disturb the next.
    BondDocument all(QStringLiteral("/tmp/bonds.txt.xml"));
    QByteArray together;
    for (const QByteArray& element : cases) {
        BondDocument one(QStringLiteral("/tmp/bonds.txt.xml"));
        ASSERT_TRUE(one.add(element)) << element.constData();
        EXPECT_EQ(serialised(one.document()), parsed(element)) << element.constData();
        ASSERT_TRUE(all.add(element));
        // The added line end is blank text between elements, which XML_PARSE_NOBLANKS drops from
        // the expected tree.
        together += element + "\r\n";
    }
    EXPECT_EQ(serialised(all.document()), parsed(together));
}

TEST(BondDocumentTest, AMalformedElementIsRefusedAndLeavesTheDocumentAsItWas) {
    BondDocument doc(QStringLiteral("/tmp/bonds.txt.xml"));
    ASSERT_TRUE(doc.add("<bond><X>1</X></bond>"));
    const QByteArray before = serialised(doc.document());
    // In order: mismatched tags, an unclosed bond, an undefined entity, text without an element,
    // and a complete bond followed by an unclosed one. In the last, keeping the first bond would
    // change the dump.
    for (const QByteArray& bad : {QByteArray("<bond><X>1</Y></bond>"), QByteArray("<bond><X>1</X>"),
                                  QByteArray("<bond><X>&nessuna;</X></bond>"), QByteArray("testo"),
                                  QByteArray("<bond></bond><bond>")}) {
        EXPECT_FALSE(doc.add(bad)) << bad.constData();
        EXPECT_EQ(serialised(doc.document()), before) << bad.constData();
    }
}

} // namespace
