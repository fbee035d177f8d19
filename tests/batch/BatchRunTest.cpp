#include "app/Main.h"
#include "batch/run/CommandLine.h"
#include "batch/run/principale.h"
#include "platform/LocaleText.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "ReleaseText.h"
#include "SettingsFileCases.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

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

    int run(QStringList arguments) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = principale::runBatch(arguments);
        printed = QString::fromStdString(::testing::internal::GetCapturedStdout());
        said = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return status;
    }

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

    // Every file of a folder of the program's, with its bytes.
    std::map<QString, QByteArray> contents(const QString& relative) const {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder.path(relative)).entryList(QDir::Files))
            files[name] = folder.read(relative + u'/' + name);
        return files;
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
    QString printed; // standard output of the last run
    QString said;    // standard error of the last run

private:
    LocaleScope m_locale;
};

// Every expected line appears, in this order; lines in between are allowed, so
// that a harmless added line does not break a test while a wrong one does.
::testing::AssertionResult inOrder(const QStringList& actual, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& line : expected) {
        while (at < actual.size() && actual[at] != line)
            ++at;
        if (at == actual.size())
            return ::testing::AssertionFailure()
                   << "missing, or out of order: " << line.toStdString() << "\nin:\n"
                   << actual.join(u'\n').toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

QStringList matching(const QStringList& lines, const QString& start) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(start))
            found.append(line);
    return found;
}

TEST_F(BatchRunTest, XmlFormatKeepsTheBatchFileAsOutput) {
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    const QStringList closing = {u"File nel formato XML generato correttamente"_qs,
                                 u"Nome file generato -> "_qs + folder.path("data/bonds.txt.xml"),
                                 u"Procedura terminata"_qs};
    const QStringList lines = log("bonds.txt.xml.log");
    EXPECT_TRUE(inOrder(lines, opening("XML") + linesOfRun() + closing));
    EXPECT_EQ(matching(lines, u"ERRORE"_qs),
              QStringList{u"ERRORE:Tasso cedolare non valorizzato"_qs});
    EXPECT_EQ(matching(lines, u"Riga -> "_qs).size(), 2);
    const QByteArray xml = folder.read("data/bonds.txt.xml");
    EXPECT_TRUE(
        xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<bonds>\r\n<bond>\r\n"));
    EXPECT_TRUE(xml.endsWith("</bond>\r\n\r\n</bonds>\r\n"));
    EXPECT_EQ(xml.count("<bond>"), 2);
    EXPECT_EQ(xml.count("</bond>\r\n\r\n"), 2);
    EXPECT_TRUE(xml.contains("<YieldToMaturityNetto>0,040882</YieldToMaturityNetto>"));
}

TEST_F(BatchRunTest, StylesheetFormatConvertsAndRemovesTheBatchFile) {
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 0);
    const QStringList closing = {u"File nel formato HTML generato correttamente"_qs,
                                 u"Nome file generato -> "_qs + folder.path("data/bonds.txt.html"),
                                 u"Procedura terminata"_qs};
    EXPECT_TRUE(inOrder(log("bonds.txt.html.log"), opening("HTML") + linesOfRun() + closing));
    // libxslt ends an html or xml result with a line break of its own.
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "<p>2 titoli</p>\n\r\n");
    EXPECT_FALSE(folder.exists("data/bonds.txt.xml"));
}

TEST_F(BatchRunTest, FormatFindsItsStylesheetInAnyLetterCase) {
    // html finds HTML.xslt; the output name is in small letters either way.
    EXPECT_EQ(run({"bonds.txt", "html"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "<p>2 titoli</p>\n\r\n");
    EXPECT_TRUE(
        inOrder(log("bonds.txt.html.log"), {u"Formato di output -> html"_qs,
                                            u"File nel formato html generato correttamente"_qs}));

    // Names that differ only in case: the exact one wins.
    folder.write("xslt/Html.xslt", stylesheet("text", "altro"));
    EXPECT_EQ(run({"bonds.txt", "Html"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "altro\r\n");
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "<p>2 titoli</p>\n\r\n");

    // XML too is a format in any letter case, and no stylesheet's name.
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    const QByteArray xml = folder.read("data/bonds.txt.xml");
    folder.write("xslt/xml.xslt", stylesheet("text", "altro"));
    for (const char* name : {"xml", "Xml"}) {
        QFile::remove(folder.path("data/bonds.txt.xml"));
        EXPECT_EQ(run({"bonds.txt", name}), 0) << name;
        EXPECT_EQ(folder.read("data/bonds.txt.xml"), xml) << name;
        EXPECT_TRUE(
            inOrder(log("bonds.txt.xml.log"), {u"Formato di output -> "_qs + QLatin1String(name),
                                               u"Procedura terminata"_qs}));
    }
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
    const QStringList failure =
        matching(lines, u"ERRORE: conversione nel formato BAD non riuscita: "_qs);
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(inOrder(lines, linesOfRun() + failure + QStringList{u"Procedura terminata"_qs}));
    EXPECT_TRUE(matching(lines, u"File nel formato"_qs).isEmpty());
    EXPECT_TRUE(said.contains(failure[0])) << said.toStdString();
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
        EXPECT_EQ(run({"bonds.txt", format}), 2) << format.toStdString();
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
    EXPECT_TRUE(inOrder(log("titoli.txt.xml.log"),
                        {u"File di input -> "_qs + folder.path("altrove/titoli.txt")}));
}

TEST_F(BatchRunTest, UpdateSwitchInAnyLetterCase) {
    folder.write("senzacodice.txt", "A;;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100");
    for (const char* word : {"UPDATE", "update", "Update"}) {
        EXPECT_EQ(run({"senzacodice.txt", "XML", word}), 0);
        EXPECT_TRUE(inOrder(log("senzacodice.txt.xml.log"),
                            {u"File di input esistente"_qs,
                             u"Funzione di ricerca prezzi on-line attivata"_qs,
                             u"File di input aperto"_qs}));
    }
    // Any other word is no refresh, and the run says so.
    for (const char* word : {"aggiorna", "UDPATE", ""}) {
        EXPECT_EQ(run({"senzacodice.txt", "XML", word}), 0) << word;
        const QString warning = u"ATTENZIONE: argomento ignorato: \""_qs + QString::fromUtf8(word) +
                                u"\"; solo UPDATE aggiorna i prezzi"_qs;
        const QStringList lines = log("senzacodice.txt.xml.log");
        EXPECT_FALSE(lines.contains(u"Funzione di ricerca prezzi on-line attivata"_qs));
        EXPECT_TRUE(inOrder(lines, {u"Formato di output -> XML"_qs, warning})) << word;
        EXPECT_TRUE(said.contains(u"renditor: "_qs + warning)) << said.toStdString();
    }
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

// A stylesheet that strips blank text removes (and frees) nodes of the run's
// document: a description of blanks alone.
TEST_F(BatchRunTest, StylesheetThatStripsBlanksReadsTheSameDocument) {
    folder.write("spazi.txt", "   ;IT1;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n" +
                                  GoodLine + "\n");
    folder.write("xslt/STRIP.xslt",
                 "<xsl:stylesheet version=\"1.0\" "
                 "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                 "<xsl:strip-space elements=\"*\"/><xsl:output method=\"text\"/>"
                 "<xsl:template match=\"/\"><xsl:value-of select=\"count(//text())\"/>/"
                 "<xsl:value-of select=\"count(//bond)\"/></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(run({"spazi.txt", "STRIP"}), 0);
    // 22 values a bond, the blank description stripped.
    EXPECT_EQ(folder.read("data/spazi.txt.strip"), "43/2\r\n");
}

// The batch XML file of a stylesheet run is no file of its own: an XML run's
// result stays byte for byte, and nothing else is left in data/.
TEST_F(BatchRunTest, StylesheetRunLeavesTheXmlResultAlone) {
    EXPECT_EQ(run({"bonds.txt", "XML"}), 0);
    const QByteArray xml = folder.read("data/bonds.txt.xml");
    ASSERT_FALSE(xml.isEmpty());
    folder.write("bonds.txt", GoodLine);
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "<p>1 titoli</p>\n\r\n");
    EXPECT_EQ(folder.read("data/bonds.txt.xml"), xml);
    EXPECT_EQ(QDir(folder.path("data")).entryList(QDir::Files),
              (QStringList{u"bonds.txt.html"_qs, u"bonds.txt.html.log"_qs, u"bonds.txt.xml"_qs,
                           u"bonds.txt.xml.log"_qs}));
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
    EXPECT_TRUE(printed.startsWith(u"Uso: renditor"_qs) && printed.contains(u"Stato di uscita:"_qs))
        << printed.toStdString();
    EXPECT_EQ(said, QString());
    EXPECT_EQ(run({"-h"}), 0);
    EXPECT_FALSE(folder.exists("data"));
}

// What each command line prints on each stream, its status and what it leaves.
TEST_F(BatchRunTest, TheTerminalSaysWhatTheRunDid) {
    const QString html = folder.path("data/bonds.txt.html");
    const QString htmlLog = folder.path("data/bonds.txt.html.log");
    const QString elsewhere = folder.path("altrove.html");
    folder.write("-trattino.txt", GoodLine);
    folder.write("data/bonds.txt.pdf", "earlier");
    struct Case {
        QStringList arguments;
        int status;
        QString out;         // exact; for --version its first two lines
        QStringList err;     // each contained; empty list: nothing at all
        QStringList present; // files in the program folder afterwards
        QStringList absent;
        bool writesNothing = false;
    };
    const QString summary = u"renditor: 1 riga scartata su 3; dettagli in "_qs + htmlLog;
    // The release, then the powers' path: four lanes on this suite's
    // processors, unless the suite runs on the library's.
    const char* powers = std::getenv("RENDITOR_POWERS");
    const QString version =
        u"renditor "_qs + releaseText() + u"\nCalcolo delle potenze: "_qs +
        (powers && std::string_view(powers) == "library"
             ? u"libreria C (richiesta con RENDITOR_POWERS=library)\n"_qs
             : u"quattro alla volta (AVX2 e FMA), verificato sulla libreria C\n"_qs);
    const Case cases[] = {
        {{"bonds.txt", "HTML"}, 0, html + u'\n', {summary}, {"data/bonds.txt.html"}, {}},
        {{"-q", "bonds.txt", "HTML"}, 0, html + u'\n', {}, {}, {}},
        {{"bonds.txt", "--quiet", "HTML"}, 0, html + u'\n', {}, {}, {}},
        {{"--strict", "bonds.txt", "HTML"}, 3, html + u'\n', {summary}, {}, {}},
        {{"-o", elsewhere, "bonds.txt", "html"},
         0,
         elsewhere + u'\n',
         {summary},
         {"altrove.html", "data/bonds.txt.html.log"},
         {"data/bonds.txt.html"}},
        {{"--output=" + elsewhere, "bonds.txt", "HTML"},
         0,
         elsewhere + u'\n',
         {summary},
         {"altrove.html"},
         {"data/bonds.txt.html"}},
        {{"--version"}, 0, version, {}, {}, {}, true},
        {{"bonds.txt", "HTML", "--version"}, 0, version, {}, {}, {}, true},
        {{"-x", "bonds.txt", "HTML"},
         2,
         {},
         {u"renditor: opzione sconosciuta: -x\nPer l'aiuto completo: renditor --help\n"_qs},
         {},
         {},
         true},
        {{"-o"}, 2, {}, {u"manca il valore dell'opzione -o"_qs}, {}, {}, true},
        {{"-q=1", "bonds.txt", "XML"}, 2, {}, {u"renditor --help"_qs}, {}, {}, true},
        {{"bonds.txt", "HTML", "UPDATE", "altro"}, 2, {}, {u"renditor --help"_qs}, {}, {}, true},
        {{"--", "-trattino.txt", "XML"},
         0,
         folder.path("data/-trattino.txt.xml") + u'\n',
         {},
         {"data/-trattino.txt.xml"},
         {}},
        {{"assente.txt", "XML"},
         1,
         {},
         {u"renditor: Errore: File di input non esistente ("_qs + folder.path("assente.txt") +
          u')'},
         {},
         {"data/assente.txt.xml"}},
        // A format that does not exist is a usage error, and the formats
        // there are are named: XML, then the stylesheets of the folder.
        {{"bonds.txt", "a/b"},
         2,
         {},
         {u"renditor: ERRORE: formato di output non valido (\"a/b\"; formati disponibili: XML, "
          u"HTML)\nPer l'aiuto completo: renditor --help\n"_qs},
         {},
         {}},
        {{"bonds.txt", "PDF"},
         2,
         {},
         {u"renditor: ERRORE: non esiste il foglio di stile per creare il file nel formato "
          u"richiesto (PDF.xslt in "_qs +
          folder.path("xslt") + u"; formati disponibili: XML, HTML)\n"_qs},
         {},
         {}},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.join(u' ').toStdString();
        QFile::remove(html);
        QFile::remove(elsewhere);
        const auto before = contents("data");
        EXPECT_EQ(run(c.arguments), c.status) << name;
        if (c.writesNothing) {
            EXPECT_EQ(contents("data"), before) << name;
        }
        if (c.arguments.contains(u"--version"_qs)) {
            EXPECT_EQ(printed.left(printed.indexOf(u'\n', printed.indexOf(u'\n') + 1) + 1), c.out)
                << name;
        } else {
            EXPECT_EQ(printed, c.out) << name;
        }
        if (c.err.isEmpty()) {
            EXPECT_EQ(said, QString()) << name;
        }
        for (const QString& text : c.err)
            EXPECT_TRUE(said.contains(text)) << name << "\n" << said.toStdString();
        // A usage error: the reason and where the help is, nothing more.
        if (c.status == 2) {
            EXPECT_EQ(said.count(u'\n'), 2) << name << "\n" << said.toStdString();
        }
        for (const QString& file : c.present)
            EXPECT_TRUE(folder.exists(file)) << name << ": " << file.toStdString();
        for (const QString& file : c.absent)
            EXPECT_FALSE(folder.exists(file)) << name << ": " << file.toStdString();
    }
    // A missing stylesheet is known before any line is read, and the earlier
    // result of that format stays.
    EXPECT_TRUE(matching(log("bonds.txt.pdf.log"), u"Elaboro riga"_qs).isEmpty());
    EXPECT_EQ(folder.read("data/bonds.txt.pdf"), "earlier");
}

// The run's rate reaches every line without one of its own, and only then
// does a bond carry its rate; a line's own rate wins over the run's.
TEST_F(BatchRunTest, TaxRateOptionAndTheLinesOwnRate) {
    folder.write("aliquote.txt", GoodLine + "\n" + GoodLine + ";12,5\n");
    const auto elements = [&](const char* tag) {
        static const QRegularExpression any(QStringLiteral("<(\\w+)>([^<]*)</\\1>"));
        QStringList values;
        const QString xml = QString::fromUtf8(folder.read("data/aliquote.txt.xml"));
        for (const auto& match : any.globalMatch(xml))
            if (match.captured(1) == QLatin1String(tag))
                values.append(match.captured(2));
        return values;
    };
    ASSERT_EQ(run({"aliquote.txt", "XML"}), 0);
    const QStringList standardNet = elements("YieldToMaturityNetto");
    ASSERT_EQ(standardNet.size(), 2);
    EXPECT_EQ(elements("AliquotaFiscale"), QStringList{u"12,5"_qs});

    QString net26;
    for (const char* rate : {"26", "26,0", "26.0", " 26 "}) {
        ASSERT_EQ(run({"--aliquota", rate, "aliquote.txt", "XML"}), 0) << rate;
        EXPECT_EQ(elements("AliquotaFiscale"), (QStringList{u"26"_qs, u"12,5"_qs})) << rate;
        const QStringList net = elements("YieldToMaturityNetto");
        ASSERT_EQ(net.size(), 2);
        EXPECT_NE(net[0], standardNet[0]) << rate;
        EXPECT_EQ(net[1], standardNet[1]) << rate;
        EXPECT_EQ(elements("YieldToMaturityLordo")[0], elements("YieldToMaturityLordo")[1]);
        net26 = net[0];
    }
    // The settings file's rate, the window's, for the lines without one; --aliquota wins.
    ASSERT_EQ(run({"aliquote.txt", "XML"}), 0);
    const QByteArray standard = folder.read("data/aliquote.txt.xml");
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=\n");
    ASSERT_EQ(run({"aliquote.txt", "XML"}), 0);
    EXPECT_EQ(folder.read("data/aliquote.txt.xml"), standard);
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=26\n");
    ASSERT_EQ(run({"aliquote.txt", "XML"}), 0);
    EXPECT_EQ(elements("AliquotaFiscale"), (QStringList{u"26"_qs, u"12,5"_qs}));
    EXPECT_EQ(elements("YieldToMaturityNetto")[0], net26);
    EXPECT_TRUE(log("aliquote.txt.xml.log")
                    .contains(u"Aliquota fiscale dal file delle impostazioni -> 26"_qs));
    ASSERT_EQ(run({"--aliquota", "20", "aliquote.txt", "XML"}), 0);
    EXPECT_EQ(elements("AliquotaFiscale"), (QStringList{u"20"_qs, u"12,5"_qs}));
    // A rate the file gets wrong is not guessed at: no line is worked out.
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=ventisei\n");
    const auto before = contents("data");
    EXPECT_EQ(run({"aliquote.txt", "XML"}), 1);
    EXPECT_TRUE(
        said.contains(u"aliquota fiscale non valida nel file delle impostazioni: ventisei"_qs))
        << said.toStdString();
    EXPECT_EQ(folder.read("data/aliquote.txt.xml"), before.at(u"aliquote.txt.xml"_qs));
    QFile::remove(folder.path("renditor.ini"));

    ASSERT_EQ(run({"--aliquota=0", "aliquote.txt", "XML"}), 0);
    EXPECT_EQ(elements("YieldToMaturityNetto")[0], elements("YieldToMaturityLordo")[0]);

    for (const char* rate : {"", "abc", "-5", "100,5", "150", "1e400"}) {
        const auto before = contents("data");
        EXPECT_EQ(run({"--aliquota", rate, "aliquote.txt", "XML"}), 2) << rate;
        EXPECT_TRUE(said.contains(u"aliquota fiscale non valida"_qs)) << said.toStdString();
        EXPECT_EQ(contents("data"), before) << rate;
    }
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

namespace {

// The values of one element of every bond in an XML result, in order.
QStringList elementsIn(const QByteArray& xml, const char* tag) {
    static const QRegularExpression any(QStringLiteral("<(\\w+)>([^<]*)</\\1>"));
    QStringList values;
    for (const auto& match : any.globalMatch(QString::fromUtf8(xml)))
        if (match.captured(1) == QLatin1String(tag))
            values.append(match.captured(2));
    return values;
}

} // namespace

// The stamp duty comes from --bollo or else from the settings file; none, an
// empty one or 0 leaves the result as it has always been.
TEST_F(BatchRunTest, StampDutyOptionAndSetting) {
    ASSERT_EQ(run({"bonds.txt", "XML"}), 0);
    const QByteArray standard = folder.read("data/bonds.txt.xml");
    for (const auto& [setting, option] :
         {std::pair{"", "0"}, std::pair{"[GLOBALI]\nImpostaBollo=\n", ""},
          std::pair{"[GLOBALI]\nImpostaBollo=0\n", ""},
          std::pair{"[GLOBALI]\nImpostaBollo=0,0\n", ""}}) {
        folder.write("renditor.ini", setting);
        QStringList arguments{"bonds.txt", "XML"};
        if (*option)
            arguments = QStringList{"--bollo", option} + arguments;
        ASSERT_EQ(run(arguments), 0) << setting;
        EXPECT_EQ(folder.read("data/bonds.txt.xml"), standard) << setting;
    }

    QFile::remove(folder.path("renditor.ini"));
    ASSERT_EQ(run({"--bollo", "0,2", "bonds.txt", "XML"}), 0);
    const QByteArray charged = folder.read("data/bonds.txt.xml");
    EXPECT_EQ(elementsIn(charged, "ImpostaBollo"), (QStringList{u"0,2"_qs, u"0,2"_qs}));
    EXPECT_EQ(elementsIn(charged, "YieldToMaturityLordo"),
              elementsIn(standard, "YieldToMaturityLordo"));
    const QStringList net = elementsIn(charged, "YieldToMaturityNetto");
    const QStringList netBefore = elementsIn(standard, "YieldToMaturityNetto");
    ASSERT_EQ(net.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(*readNumber(net[i]), *readNumber(netBefore[i]) - 0.0015);
    // The last element of a bond, after the tax rate when there is one.
    EXPECT_TRUE(charged.contains("</Convessita>\r\n<ImpostaBollo>0,2</ImpostaBollo>\r\n</bond>"));
    ASSERT_EQ(run({"--aliquota", "26", "--bollo=0.2", "bonds.txt", "XML"}), 0);
    EXPECT_TRUE(folder.read("data/bonds.txt.xml")
                    .contains("<AliquotaFiscale>26</AliquotaFiscale>\r\n"
                              "<ImpostaBollo>0,2</ImpostaBollo>\r\n</bond>"));

    // The file's rate, either separator; the option wins over it.
    for (const char* setting :
         {"[GLOBALI]\nImpostaBollo=0.2\n", "[globali]\nimpostabollo = 0,2\n"}) {
        folder.write("renditor.ini", setting);
        ASSERT_EQ(run({"bonds.txt", "XML"}), 0) << setting;
        EXPECT_EQ(folder.read("data/bonds.txt.xml"), charged) << setting;
    }
    folder.write("renditor.ini", "[GLOBALI]\nImpostaBollo=abc\n");
    ASSERT_EQ(run({"--bollo", "0,2", "bonds.txt", "XML"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.xml"), charged);

    // Refused: on the command line as a usage error, in the file as a failed run.
    for (const char* rate : {"-1", "6", "abc", "5,01", ""}) {
        const auto before = contents("data");
        EXPECT_EQ(run({"--bollo", rate, "bonds.txt", "XML"}), 2) << rate;
        EXPECT_TRUE(said.contains(u"imposta di bollo non valida"_qs)) << said.toStdString();
        EXPECT_EQ(contents("data"), before) << rate;
    }
    QFile::remove(folder.path("renditor.ini"));
    for (const char* rate : {"-1", "6", "abc"}) {
        folder.write("renditor.ini", QByteArray("[GLOBALI]\nImpostaBollo=") + rate + '\n');
        EXPECT_EQ(run({"bonds.txt", "XML"}), 1) << rate;
        EXPECT_TRUE(said.contains(u"imposta di bollo non valida nel file renditor.ini: "_qs + rate))
            << said.toStdString();
        EXPECT_EQ(folder.read("data/bonds.txt.xml"), charged) << rate;
        EXPECT_TRUE(printed.isEmpty());
    }
    // The ends of the range are rates.
    for (const char* rate : {"0", "5"}) {
        folder.write("renditor.ini", QByteArray("[GLOBALI]\nImpostaBollo=") + rate + '\n');
        EXPECT_EQ(run({"bonds.txt", "XML"}), 0) << rate;
    }
}

// The shipped pages show the duty as a column only when a bond carries one;
// the CSV as its last.
TEST_F(BatchRunTest, StampDutyColumnInTheShippedPages) {
    for (const char* name : {"CSV.xslt", "HTML.xslt"}) {
        QFile::remove(folder.path(u"xslt/"_qs + QString::fromLatin1(name)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RENDITOR_XSLT_DIR "/") + QString::fromLatin1(name),
                                folder.path(u"xslt/"_qs + QString::fromLatin1(name))));
    }
    ASSERT_EQ(run({"bonds.txt", "CSV"}), 0);
    const QByteArray csv = folder.read("data/bonds.txt.csv");
    ASSERT_EQ(run({"bonds.txt", "HTML"}), 0);
    const QByteArray html = folder.read("data/bonds.txt.html");
    EXPECT_FALSE(csv.contains("ImpostaBollo"));
    EXPECT_FALSE(html.contains("Imposta di bollo"));

    ASSERT_EQ(run({"--bollo", "0,2", "bonds.txt", "CSV"}), 0);
    const QList<QByteArray> rows = folder.read("data/bonds.txt.csv").split('\n');
    ASSERT_GE(rows.size(), 3u); // a header, two bonds, then the run's closing line break
    EXPECT_TRUE(rows[0].endsWith(";AliquotaFiscale;ImpostaBollo\r")) << rows[0].toStdString();
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(rows[i].endsWith(";12,5;0,2\r")) << rows[i].toStdString();
    ASSERT_EQ(run({"--bollo", "0,2", "bonds.txt", "HTML"}), 0);
    const QByteArray page = folder.read("data/bonds.txt.html");
    EXPECT_TRUE(page.contains("<th>Aliquota fiscale (%)</th>\n<th>Imposta di bollo (% annuo)</th>"))
        << page.toStdString();
    EXPECT_EQ(page.count("<td class=\"n\">0,2</td>"), 2);
}

// Each settings file of the cases both modes share: the batch takes the rate
// and the duty it names, and then carries them in each bond's element; it
// stops before the first line on a value it cannot take; a file it cannot
// read leaves it the defaults, said once.
TEST_F(BatchRunTest, SettingsFilesGiveTheirRatesOrStopTheRun) {
    folder.write("tipico.txt", GoodLine + "\n");
    auto element = [&](const char* name) -> std::optional<QString> {
        const QString xml = QString::fromUtf8(folder.read("data/tipico.txt.xml"));
        const QString open = u'<' + QLatin1String(name) + u'>';
        const qsizetype from = xml.indexOf(open);
        if (from < 0)
            return std::nullopt;
        const qsizetype start = from + open.size();
        return xml.mid(start, xml.indexOf(u'<', start) - start);
    };
    auto optional = [](const char* text) {
        return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt;
    };
    for (const SettingsFileCase& c : SettingsFileCases) {
        SCOPED_TRACE(c.what);
        QDir(folder.path("renditor.ini")).removeRecursively();
        QFile::remove(folder.path("renditor.ini"));
        QFile::remove(folder.path("data/tipico.txt.xml"));
        if (c.outcome == SettingsFileCase::Outcome::Unreadable)
            QDir().mkpath(folder.path("renditor.ini"));
        else if (!c.file.isEmpty())
            folder.write("renditor.ini", c.file);
        const int status = run({"tipico.txt", "XML"});
        switch (c.outcome) {
        case SettingsFileCase::Outcome::Calculated:
        case SettingsFileCase::Outcome::Unreadable:
            ASSERT_EQ(status, 0) << said.toStdString();
            EXPECT_EQ(element("YieldToMaturityNetto"), QString::fromLatin1(c.batchNet));
            EXPECT_EQ(element("AliquotaFiscale"), optional(c.aliquotaElement));
            EXPECT_EQ(element("ImpostaBollo"), optional(c.bolloElement));
            EXPECT_EQ(said.count(u"impossibile leggere il file"_qs),
                      c.outcome == SettingsFileCase::Outcome::Unreadable ? 1 : 0)
                << said.toStdString();
            break;
        case SettingsFileCase::Outcome::TaxRefused:
        case SettingsFileCase::Outcome::DutyRefused:
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(
                said.contains(c.outcome == SettingsFileCase::Outcome::TaxRefused
                                  ? u"aliquota fiscale non valida nel file delle "
                                    u"impostazioni: "_qs
                                  : u"imposta di bollo non valida nel file renditor.ini: "_qs))
                << said.toStdString();
            EXPECT_FALSE(folder.exists("data/tipico.txt.xml"));
            break;
        }
    }
    QDir(folder.path("renditor.ini")).removeRecursively();
}

// The powers' line of --version on every path, the disagreeing one as the
// check finds it against a library whose exp is one unit in the last place
// off below -100, as a newer release's might be.
TEST(BatchVersionTest, NamesThePowersPathTheProcessTakes) {
    TempProgramFolder folder;
    double (*const library)(double) = [](double x) { return std::exp(x); };
    double (*const offBelowMinus100)(double) = [](double x) {
        return x < -100 ? std::nextafter(std::exp(x), 0.0) : std::exp(x);
    };
#if defined(__x86_64__)
    const bool fourLanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    const bool fourLanes = false;
#endif
    struct Case {
        PowersPath path;
        const char16_t* line;
    };
    std::vector<Case> cases = {
        {choosePowersPath("library", fourLanes, library),
         u"Calcolo delle potenze: libreria C (richiesta con RENDITOR_POWERS=library)"},
        {choosePowersPath(nullptr, false, library),
         u"Calcolo delle potenze: libreria C (processore senza AVX2 e FMA)"},
    };
    if (fourLanes) {
        cases.push_back({choosePowersPath(nullptr, true, library),
                         u"Calcolo delle potenze: quattro alla volta (AVX2 e FMA), verificato "
                         u"sulla libreria C"});
        cases.push_back({choosePowersPath(nullptr, true, offBelowMinus100),
                         u"Calcolo delle potenze: libreria C (il calcolo a quattro corsie non "
                         u"concorda con essa)"});
    }
    for (const Case& c : cases) {
        const QStringList lines = CommandLine::version(c.path).split(u'\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], u"renditor "_qs + releaseText());
        EXPECT_EQ(lines[1], QString::fromUtf16(c.line));
        EXPECT_TRUE(lines[2].startsWith(u"Modalità: portatile"_qs)) << lines[2].toStdString();
    }
}

// Inflation-linked bonds in a run: the tool's figures of
// examples/indicizzati.txt (tools/linked_request.py INFLATION) on its index
// values, as the tests of the line give them.
const QByteArray EuroAreaLine = "BTP€i;IT1;15/09/2016;0;1,25;2;15/05/2022;99,82;10000;15/09/2032;"
                                "100;;;HICPxT;107,78267";
const QByteArray IndexValues = "HICPxT;2022-02;111,35\nHICPxT;2022-03;114,12\n";

// The index file's lines that are not used, each with its number and why, on
// the terminal and in the log; the others serve the run. The terminal lists
// the first ten and counts the rest; the log has every one.
TEST_F(BatchRunTest, IndexFileLinesNotUsedAreSaidWithTheirNumbers) {
    folder.write("linked.txt", EuroAreaLine + "\n" + GoodLine + "\n");
    QByteArray file = "# HICPxT dal 2022\n" + IndexValues + "HICPxT;2022-13;1\nFOI;2022-03;abc\n";
    folder.write("indici.txt", file);
    const QString prefix = u"ATTENZIONE: file degli indici "_qs + folder.path("indici.txt");
    const QStringList refused = {prefix + u", riga 4: mese 13 inesistente: 2022-13"_qs,
                                 prefix + u", riga 5: valore non numerico: abc"_qs};
    ASSERT_EQ(run({"linked.txt", "XML"}), 0) << said.toStdString();
    EXPECT_EQ(said.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"renditor: "_qs + refused[0], u"renditor: "_qs + refused[1]}));
    QStringList lines = log("linked.txt.xml.log");
    EXPECT_TRUE(
        inOrder(lines, QStringList{u"File degli indici -> "_qs + folder.path("indici.txt") +
                                   u": HICPxT dal 2022-02 al 2022-03, FOI nessun valore"_qs} +
                           refused +
                           QStringList{u"Elaboro riga -> 1"_qs,
                                       u"ATTENZIONE: indici HICPxT stimati dal 2022-04 al "
                                       u"2032-07 all'inflazione attesa del 2 % annuo"_qs,
                                       u"Riga -> 1 elaborata correttamente"_qs}));
    EXPECT_EQ(elementsIn(folder.read("data/linked.txt.xml"), "YieldToMaturityLordo"),
              (QStringList{u"0,0342759"_qs, u"0,0467004"_qs}));

    // Twelve lines not used: ten said and the count of the others.
    for (int month = 1; month <= 10; ++month)
        file += "FOI;2023/" + QByteArray::number(month).rightJustified(2, '0') + ";100\n";
    folder.write("indici.txt", file);
    ASSERT_EQ(run({"linked.txt", "XML"}), 0);
    const QStringList shown = said.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 11) << said.toStdString();
    EXPECT_EQ(shown[9],
              u"renditor: "_qs + prefix + u", riga 13: mese non nel formato AAAA-MM: 2023/08"_qs);
    EXPECT_EQ(shown[10], u"renditor: ATTENZIONE: altre 2 righe del file degli indici non usate; "
                         u"l'elenco completo è in "_qs +
                             folder.path("data/linked.txt.xml.log"));
    lines = log("linked.txt.xml.log");
    EXPECT_EQ(matching(lines, prefix).size(), 12);
    EXPECT_EQ(lines.filter(u"riga 15: mese non nel formato AAAA-MM: 2023/10"_qs).size(), 1);
}

// Without an index file a run of bonds that are not linked is the run it has
// always been, and an index file changes none of its results; a linked bond
// fails for want of it, saying so.
TEST_F(BatchRunTest, AnIndexFileChangesNothingOfBondsNotLinked) {
    for (const char* format : {"XML", "HTML"}) {
        SCOPED_TRACE(format);
        QFile::remove(folder.path("indici.txt"));
        ASSERT_EQ(run({"bonds.txt", format}), 0);
        const QString name = u"data/bonds.txt."_qs + QString::fromLatin1(format).toLower();
        const QByteArray without = folder.read(name);
        const QStringList logWithout = log(name.mid(5) + u".log"_qs);
        EXPECT_TRUE(logWithout.filter(u"indici"_qs).isEmpty());
        const QString saidWithout = said;
        folder.write("indici.txt", IndexValues);
        ASSERT_EQ(run({"bonds.txt", format}), 0);
        EXPECT_EQ(folder.read(name), without);
        EXPECT_EQ(said, saidWithout);
    }
    QFile::remove(folder.path("indici.txt"));
    folder.write("linked.txt", EuroAreaLine + "\n");
    ASSERT_EQ(run({"linked.txt", "XML"}), 0);
    EXPECT_EQ(matching(log("linked.txt.xml.log"), u"ERRORE:"_qs),
              QStringList{u"ERRORE:Calcolo non eseguibile: manca l'indice HICPxT di 2022-02: "
                          u"nessun valore della serie HICPxT (il file degli indici "_qs +
                          folder.path("indici.txt") + u" non c'è)"_qs});
}

// The inflation the later months are projected at: --inflazione, else the
// settings file's InflazioneAttesa, else 2 %; the log names the one taken
// when it is not the default. A bad one is refused as a bad stamp duty is.
TEST_F(BatchRunTest, ExpectedInflationOptionAndSetting) {
    folder.write("linked.txt", EuroAreaLine + "\n");
    folder.write("indici.txt", IndexValues);
    struct Case {
        const char* setting;
        const char* option;
        const char* gross;  // nominal
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        {"", nullptr, "0,0342759", nullptr},
        {"[GLOBALI]\nInflazioneAttesa=\n", nullptr, "0,0342759", nullptr},
        {"[GLOBALI]\nInflazioneAttesa=0\n", nullptr, "0,0141114", "0"},
        {"[globali]\ninflazioneattesa = 2,0\n", nullptr, "0,0342759", "2"},
        {"[GLOBALI]\nInflazioneAttesa=5\n", "0", "0,0141114", "0"},
        {"[GLOBALI]\nInflazioneAttesa=due\n", "0,0", "0,0141114", "0"},
        {"", "2", "0,0342759", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + (c.option ? c.option : "-"));
        folder.write("renditor.ini", c.setting);
        QStringList arguments{"linked.txt", "XML"};
        if (c.option)
            arguments = QStringList{"--inflazione", c.option} + arguments;
        ASSERT_EQ(run(arguments), 0) << said.toStdString();
        EXPECT_EQ(elementsIn(folder.read("data/linked.txt.xml"), "YieldToMaturityLordo"),
                  QStringList{QString::fromLatin1(c.gross)});
        EXPECT_EQ(matching(log("linked.txt.xml.log"), u"Inflazione attesa -> "_qs),
                  c.logged ? QStringList{u"Inflazione attesa -> "_qs + QLatin1String(c.logged) +
                                         u" % annuo"_qs}
                           : QStringList());
    }

    QFile::remove(folder.path("renditor.ini"));
    const QByteArray result = folder.read("data/linked.txt.xml");
    for (const char* rate : {"-50,5", "51", "tanta", ""}) {
        const auto before = contents("data");
        EXPECT_EQ(run({"--inflazione", rate, "linked.txt", "XML"}), 2) << rate;
        EXPECT_TRUE(said.contains(u"inflazione attesa non valida: "_qs + QLatin1String(rate) +
                                  u" (un numero da -50 a 50)"_qs))
            << said.toStdString();
        EXPECT_EQ(contents("data"), before) << rate;
    }
    for (const char* rate : {"-51", "60", "molta"}) {
        folder.write("renditor.ini", QByteArray("[GLOBALI]\nInflazioneAttesa=") + rate + '\n');
        EXPECT_EQ(run({"linked.txt", "XML"}), 1) << rate;
        EXPECT_TRUE(said.contains(u"ERRORE: inflazione attesa non valida nel file delle "
                                  u"impostazioni: "_qs +
                                  QLatin1String(rate) + u" (un numero da -50 a 50)"_qs))
            << said.toStdString();
        EXPECT_EQ(folder.read("data/linked.txt.xml"), result) << rate;
    }
    QFile::remove(folder.path("renditor.ini"));
}
