#include "batch/principale.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "TempProgramFolder.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <libxml/parser.h>

using namespace renditor;

namespace {

const QByteArray GoodLine =
    "BTP Esempio;IT0000000001;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100";
const QByteArray SecondGoodLine =
    "BTP 4,50%;IT0000000002;01/02/2003;99,5;4,5;2;15/03/2006;101.2;1000;01/02/2013;100";
const QByteArray BadLine =
    "Senza tasso;IT0000000003;01/02/2003;99,5;;2;15/03/2006;101;1000;01/02/2013;100";

class BatchRunTest : public ::testing::Test {
protected:
    BatchRunTest() : m_locale("it_IT") {
        folder.write("bonds.txt", GoodLine + "\r\n" + BadLine + "\n" + SecondGoodLine + "\n");
        folder.write("xslt/HTML.xslt",
                     stylesheet("html", "<p><xsl:value-of select=\"count(bond)\"/> titoli</p>"));
    }

    static QByteArray stylesheet(const char* method, const char* body) {
        return QByteArray("<?xml version=\"1.0\"?>\n"
                          "<xsl:stylesheet version=\"1.0\" "
                          "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"") +
               method + "\" encoding=\"UTF-8\"/>\n<xsl:template match=\"/bonds\">" + body +
               "</xsl:template>\n</xsl:stylesheet>\n";
    }

    int run(QStringList arguments) { return principale::runBatch(arguments); }

    // The log's lines without their time stamps.
    QStringList log(const QString& name) const {
        const QString text = QString::fromUtf8(folder.read("data/" + name));
        EXPECT_TRUE(text.endsWith(u"\r\n")) << name.toStdString();
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        static const QRegularExpression stamp(QStringLiteral("^\\d{14} - "));
        for (QString& line : lines) {
            EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
            line.remove(stamp);
        }
        return lines;
    }

    QStringList linesOfRun() const {
        return {
            u"Elaboro riga -> 1"_qs,
            u"Riga -> 1 elaborata correttamente"_qs,
            u"Elaborato riga ->1"_qs,
            u"Elaboro riga -> 2"_qs,
            u"ERRORE:Tasso cedolare non valorizzato"_qs,
            u"Elaborato riga ->2"_qs,
            u"Elaboro riga -> 3"_qs,
            u"Riga -> 3 elaborata correttamente"_qs,
            u"Elaborato riga ->3"_qs,
            u"File XML di appoggio generato"_qs,
        };
    }

    QStringList opening(const QString& format) const {
        return {u"Avviata procedura batch"_qs,
                u"File di input -> "_qs + folder.path("bonds.txt"),
                u"Formato di output -> "_qs + format,
                u"File di input esistente"_qs,
                u"File di input aperto"_qs,
                u"File XML di appoggio aperto"_qs,
                u"Scritta intestazione XML"_qs};
    }

    TempProgramFolder folder;

private:
    LocaleScope m_locale;
};

TEST_F(BatchRunTest, XmlFormatKeepsTheBatchFileAsOutput) {
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    const QStringList closing = {u"File nel formato XML generato correttamente"_qs,
                                 u"Nome file generato -> "_qs + folder.path("data/bonds.txt.xml"),
                                 u"Procedura terminata"_qs};
    EXPECT_EQ(log("bonds.txt.xml.log"), opening("XML") + linesOfRun() + closing);
    const QByteArray xml = folder.read("data/bonds.txt.xml");
    EXPECT_TRUE(
        xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<bonds>\r\n<bond>\r\n"));
    EXPECT_TRUE(xml.endsWith("</bond>\r\n\r\n</bonds>\r\n"));
    EXPECT_EQ(xml.count("<bond>"), 2);
    EXPECT_EQ(xml.count("</bond>\r\n\r\n"), 2);
    EXPECT_TRUE(xml.contains("<YieldToMaturityNetto>0,0401699</YieldToMaturityNetto>"));
}

TEST_F(BatchRunTest, StylesheetFormatConvertsAndRemovesTheBatchFile) {
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 0);
    const QStringList closing = {u"File nel formato HTML generato correttamente"_qs,
                                 u"Nome file generato -> "_qs + folder.path("data/bonds.txt.html"),
                                 u"Procedura terminata"_qs};
    EXPECT_EQ(log("bonds.txt.html.log"), opening("HTML") + linesOfRun() + closing);
    // libxslt ends an html or xml result with a line break of its own.
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "<p>2 titoli</p>\n\r\n");
    EXPECT_FALSE(folder.exists("data/bonds.txt.xml"));
}

TEST_F(BatchRunTest, FormatNamesTheStylesheetLetterForLetter) {
    // html.xslt does not exist although HTML.xslt does; the output name is the same.
    EXPECT_EQ(run({"bonds.txt", "html"}), 1);
    EXPECT_EQ(
        log("bonds.txt.html.log").mid(17),
        (QStringList{
            u"ERRORE: non esiste il foglio di stile per creare il file nel formato richiesto"_qs,
            u"Procedura terminata"_qs}));
    EXPECT_FALSE(folder.exists("data/bonds.txt.html"));
    EXPECT_FALSE(folder.exists("data/bonds.txt.xml"));

    // Lower-case xml is a stylesheet name too; its output is the batch file, kept.
    EXPECT_EQ(run({"bonds.txt", "xml"}), 1);
    EXPECT_TRUE(folder.exists("data/bonds.txt.xml"));
    EXPECT_EQ(log("bonds.txt.xml.log").at(17),
              u"ERRORE: non esiste il foglio di stile per creare il file nel formato richiesto");

    folder.write(
        "xslt/xml.xslt",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"xml\" encoding=\"UTF-8\" omit-xml-declaration=\"yes\"/>"
        "<xsl:template match=\"/\"><n><xsl:value-of select=\"count(//bond)\"/></n></xsl:template>"
        "</xsl:stylesheet>");
    EXPECT_EQ(run({"bonds.txt", "xml"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.xml"), "<n>2</n>\n\r\n");
}

TEST_F(BatchRunTest, PlainTextStylesheetGivesExactlyItsTextAndOneLineBreak) {
    folder.write("xslt/TXT.xslt", stylesheet("text", "riga uno&#10;riga due"));
    EXPECT_EQ(run({"bonds.txt", "TXT"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.txt"), "riga uno\nriga due\r\n");
}

TEST_F(BatchRunTest, BrokenStylesheetIsReportedAndLeavesTheEarlierOutput) {
    folder.write("data/bonds.txt.bad", "earlier output");
    folder.write("xslt/BAD.xslt", "<xsl:stylesheet version=\"1.0\"");
    EXPECT_EQ(run({"bonds.txt", "BAD"}), 1);
    const QStringList lines = log("bonds.txt.bad.log");
    ASSERT_EQ(lines.size(), 19);
    EXPECT_TRUE(lines[17].startsWith(u"ERRORE: conversione nel formato BAD non riuscita: "))
        << lines[17].toStdString();
    EXPECT_EQ(lines[18], u"Procedura terminata");
    EXPECT_EQ(folder.read("data/bonds.txt.bad"), "earlier output");

    // Well-formed, but no stylesheet.
    folder.write("xslt/BAD.xslt", "<pagina/>");
    EXPECT_EQ(run({"bonds.txt", "BAD"}), 1);
    EXPECT_EQ(folder.read("data/bonds.txt.bad"), "earlier output");
}

TEST_F(BatchRunTest, MissingInputFileEndsTheRunAfterFourLines) {
    EXPECT_EQ(run({"assente.txt", "XML"}), 1);
    EXPECT_EQ(
        log("assente.txt.xml.log"),
        (QStringList{u"Avviata procedura batch"_qs,
                     u"File di input -> "_qs + folder.path("assente.txt"),
                     u"Formato di output -> XML"_qs, u"Errore: File di input non esistente"_qs}));
    EXPECT_FALSE(folder.exists("data/assente.txt.xml"));
}

TEST_F(BatchRunTest, FormatThatIsNotANameIsRefused) {
    for (const QString& format :
         {u"../HTML"_qs, u"sub/HTML"_qs, u"a\\b"_qs, u"..x"_qs, u"X\u0001"_qs, QString()}) {
        EXPECT_EQ(run({"bonds.txt", format}), 1) << format.toStdString();
        EXPECT_EQ(log("bonds.txt.log"),
                  (QStringList{u"Avviata procedura batch"_qs,
                               u"File di input -> "_qs + folder.path("bonds.txt"),
                               u"Formato di output -> "_qs + format,
                               u"ERRORE: formato di output non valido"_qs}));
    }
    EXPECT_FALSE(folder.exists("data/bonds.txt.xml"));
}

TEST_F(BatchRunTest, InputPathAndBaseName) {
    folder.write("altrove/titoli.txt", GoodLine);
    EXPECT_EQ(run({folder.path("altrove/titoli.txt"), "XML"}), 0);
    EXPECT_TRUE(folder.exists("data/titoli.txt.xml"));
    EXPECT_EQ(log("titoli.txt.xml.log").at(1),
              u"File di input -> "_qs + folder.path("altrove/titoli.txt"));
}

TEST_F(BatchRunTest, UpdateSwitchInAnyLetterCase) {
    folder.write("senzacodice.txt", "A;;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100");
    for (const char* word : {"UPDATE", "update", "Update"}) {
        EXPECT_EQ(run({"senzacodice.txt", "XML", word}), 0);
        EXPECT_EQ(log("senzacodice.txt.xml.log").at(4),
                  u"Funzione di ricerca prezzi on-line attivata");
    }
    EXPECT_EQ(run({"senzacodice.txt", "XML", "aggiorna"}), 0);
    EXPECT_EQ(log("senzacodice.txt.xml.log").at(4), u"File di input aperto");
}

TEST_F(BatchRunTest, AnyInputBytesGiveWellFormedXml) {
    // Windows-1252 "è", control characters, a lone UTF-8 continuation byte.
    folder.write("strani.txt",
                 QByteArray("Titolo \xe8 caro\x01\x1f;C\x80"
                            "D;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n") +
                     "Ok \xc3\xa8 "
                     "\xf0\x9f\x92\xb6;X;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n");
    EXPECT_EQ(run({"strani.txt", "XML"}), 0);
    const QByteArray xml = folder.read("data/strani.txt.xml");
    xmlDoc* doc =
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
    EXPECT_TRUE(xml.contains("Titolo \xc3\xa8 caro\xef\xbf\xbd\xef\xbf\xbd"));
    EXPECT_TRUE(xml.contains("<CodiceTitolo>C\xe2\x82\xac"
                             "D</CodiceTitolo>"));
    EXPECT_TRUE(xml.contains("Ok \xc3\xa8 \xf0\x9f\x92\xb6"));
}

TEST_F(BatchRunTest, SecondRunOverwritesTheFirst) {
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    folder.write("bonds.txt", GoodLine);
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.xml").count("<bond>"), 1);
    EXPECT_EQ(log("bonds.txt.xml.log").count(u"Elaboro riga -> 1"_qs), 1);
}

int windowsOpened = 0;
int countWindow(int&, char**) {
    ++windowsOpened;
    return 0;
}

TEST_F(BatchRunTest, EmptyOrBlankCommandLineOpensTheWindow) {
    char program[] = "renditor";
    char blanks[] = "   ";
    char* none[] = {program, nullptr};
    char* blank[] = {program, blanks, blanks, nullptr};
    EXPECT_EQ(principale::Main(1, none, countWindow), 0);
    EXPECT_EQ(principale::Main(3, blank, countWindow), 0);
    EXPECT_EQ(windowsOpened, 2);
    EXPECT_FALSE(folder.exists("data"));
}

TEST_F(BatchRunTest, CommandLineWithoutFormatPrintsUsageAndWritesNothing) {
    EXPECT_EQ(run({"bonds.txt"}), 2);
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(run({"-h"}), 0);
    EXPECT_FALSE(folder.exists("data"));
}

TEST_F(BatchRunTest, EmptyLinesCountAndATrailingLineBreakDoesNot) {
    folder.write("vuote.txt", GoodLine + "\n\n" + GoodLine + "\n");
    EXPECT_EQ(run({"vuote.txt", "XML"}), 0);
    const QStringList lines = log("vuote.txt.xml.log");
    EXPECT_TRUE(lines.contains(u"ERRORE:Numero di parametri non corretto"_qs));
    EXPECT_TRUE(lines.contains(u"Riga -> 3 elaborata correttamente"_qs));
    EXPECT_FALSE(lines.contains(u"Elaboro riga -> 4"_qs));
}

} // namespace
