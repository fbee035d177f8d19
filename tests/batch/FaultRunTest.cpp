// Batch runs on a machine that misbehaves: folders where files should be, a
// full disk, an unreadable settings file. Each run must end with a clear word,
// the right exit status, and leave earlier files as they were.
#include "batch/quotes/YahooQuotes.h"
#include "batch/run/principale.h"
#include "platform/TerminationSignals.h"
#include "settings/IndexData.h"

#include "BuildLibraries.h"
#include "FifoFeed.h"
#include "FifoGuard.h"
#include "FolderWatch.h"
#include "LocaleScope.h"
#include "NotAFile.h"
#include "ProcessState.h"
#include "ProgramEnvironment.h"
#include "QtPrinters.h"
#include "QuoteServer.h"
#include "TempProgramFolder.h"
#include "TestLocales.h"
#include "ThreadExitDestructors.h"
#include "WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace renditor;

namespace {

const QByteArray Line = "BTP;IT0001;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n";

class FaultRunTest : public ::testing::Test {
protected:
    FaultRunTest() : m_locale("it_IT") {
        folder.write("bonds.txt", Line + Line);
        folder.write(
            "xslt/HTML.xslt",
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"text\"/><xsl:template match=\"/\">ok</xsl:template>"
            "</xsl:stylesheet>");
    }

    int run(const QStringList& arguments, QString* errorOutput = nullptr) {
        ::testing::internal::CaptureStderr();
        const int status = principale::runBatch(arguments);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        if (errorOutput)
            *errorOutput = QString::fromStdString(printed);
        return status;
    }

    QString log(const QString& name) const { return QString::fromUtf8(folder.read(name)); }

    // No temporary file left beside the results: data/ holds NAME.FORMAT and
    // NAME.FORMAT.log only.
    ::testing::AssertionResult onlyResultsAndLogs() const {
        static const QRegularExpression expected(u"^[^.]+\\.txt\\.[a-z]+(\\.log)?$"_qs);
        for (const QString& name : QDir(folder.path("data")).entryList(QDir::Files))
            if (!expected.match(name).hasMatch())
                return ::testing::AssertionFailure() << "left in data/: " << name.toStdString();
        return ::testing::AssertionSuccess();
    }

    TempProgramFolder folder;

private:
    LocaleScope m_locale;
};

TEST_F(FaultRunTest, DataFolderThatCannotBeCreated) {
    folder.write("data", "un file al posto della cartella");
    QString said;
    EXPECT_EQ(run({"bonds.txt", "HTML"}, &said), 1);
    EXPECT_TRUE(said.contains(u"impossibile creare la cartella dei dati")) << said.toStdString();
    EXPECT_EQ(folder.read("data"), "un file al posto della cartella");
    EXPECT_EQ(folder.read("bonds.txt"), Line + Line);
}

TEST_F(FaultRunTest, LogThatCannotBeCreated) {
    QDir().mkpath(folder.path("data/bonds.txt.html.log"));
    QString said;
    EXPECT_EQ(run({"bonds.txt", "HTML"}, &said), 1);
    EXPECT_TRUE(said.contains(u"impossibile creare il file di log")) << said.toStdString();
}

TEST_F(FaultRunTest, ResultThatCannotBeCreated) {
    // Known before any line is read: the temporary file beside the result fails.
    const QString missing = folder.path("manca/uscita");
    QString said;
    EXPECT_EQ(run({"-o", missing + ".xml", "bonds.txt", "XML"}, &said), 1);
    QString text = log("data/bonds.txt.xml.log");
    EXPECT_TRUE(text.contains(u" - ERRORE: impossibile creare il file XML di appoggio: "))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"Elaboro riga"));
    EXPECT_TRUE(said.contains(missing + ".xml")) << said.toStdString();

    EXPECT_EQ(run({"-o", missing + ".html", "bonds.txt", "HTML"}, &said), 1);
    text = log("data/bonds.txt.html.log");
    EXPECT_TRUE(text.contains(u" - ERRORE: conversione nel formato HTML non riuscita: "
                              u"impossibile scrivere "_qs +
                              missing + ".html"))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"Elaboro riga"));

    // A link names the file it replaces, and stays a link.
    folder.write("vero.xml", "prima");
    QFile::link(folder.path("vero.xml"), folder.path("collegamento.xml"));
    EXPECT_EQ(run({"-o", folder.path("collegamento.xml"), "bonds.txt", "XML"}), 0);
    EXPECT_TRUE(QFileInfo(folder.path("collegamento.xml")).isSymLink());
    EXPECT_TRUE(folder.read("vero.xml").startsWith("<?xml"));

    // A folder under the result's name: the rename fails at the end, the folder stays.
    QDir().mkpath(folder.path("data/bonds.txt.xml"));
    EXPECT_EQ(run({"bonds.txt", "XML"}, &said), 1);
    EXPECT_TRUE(log("data/bonds.txt.xml.log")
                    .contains(u" - ERRORE: scrittura del file XML di appoggio non riuscita: "));
    EXPECT_TRUE(QFileInfo(folder.path("data/bonds.txt.xml")).isDir());
    // A stylesheet run no longer writes a batch XML file at all.
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 0);
    EXPECT_EQ(folder.read("data/bonds.txt.html"), "ok\r\n");
}

TEST_F(FaultRunTest, InputFileThatIsAFolder) {
    QDir().mkpath(folder.path("cartella.txt"));
    EXPECT_EQ(run({"cartella.txt", "XML"}), 1);
    EXPECT_TRUE(
        log("data/cartella.txt.xml.log")
            .endsWith(u" - ERRORE: impossibile aprire il file di input: è una cartella\r\n"));
    EXPECT_FALSE(folder.exists("data/cartella.txt.xml"));
}

TEST_F(FaultRunTest, OutputPathTakenByAFolder) {
    QDir().mkpath(folder.path("data/bonds.txt.html"));
    EXPECT_EQ(run({"bonds.txt", "HTML"}), 1);
    const QString text = log("data/bonds.txt.html.log");
    EXPECT_TRUE(text.contains(
        u" - ERRORE: conversione nel formato HTML non riuscita: impossibile scrivere "))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"generato correttamente"));
    EXPECT_TRUE(text.endsWith(u" - Procedura terminata\r\n"));
    EXPECT_TRUE(QFileInfo(folder.path("data/bonds.txt.html")).isDir());
    EXPECT_FALSE(folder.exists("data/bonds.txt.xml"));
}

// A full disk, as a file size limit: tests run as root, so a read-only or
// full file system cannot be counted on. The earlier result stays as it was,
// the run says why and leaves no temporary file.
TEST_F(FaultRunTest, FullDiskOrFailedConversionKeepsTheEarlierResult) {
    QByteArray many;
    for (int i = 0; i < 100; ++i)
        many += Line;
    folder.write("bonds.txt", many);
    // The whole document again, as a large page.
    folder.write(
        "xslt/COPIA.xslt",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:copy-of select=\".\"/></xsl:template>"
        "</xsl:stylesheet>");
    folder.write(
        "xslt/STOP.xslt",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\">inizio<xsl:message terminate=\"yes\">basta</xsl:message>"
        "</xsl:template></xsl:stylesheet>");
    struct Case {
        const char* format;
        rlim_t limit; // 0: none
        const char* logLine;
        const char* said;
        mode_t mode = 0644; // of the earlier result
    };
    const Case cases[] = {
        // The log fits, the XML file (about 90 KiB) does not.
        {"XML", 40 * 1024, " - ERRORE: scrittura del file XML di appoggio non riuscita: ",
         "ERRORE: scrittura del file XML di appoggio non riuscita"},
        {"COPIA", 40 * 1024, " - ERRORE: conversione nel formato COPIA non riuscita: ",
         "ERRORE: conversione nel formato COPIA non riuscita"},
        {"STOP", 0, " - ERRORE: conversione nel formato STOP non riuscita: ",
         "ERRORE: conversione nel formato STOP non riuscita"},
        // Not even the log's opening lines fit: the terminal says so.
        {"XML", 256, nullptr, "scrittura del file di log"},
        // An earlier result the user may not write stays, for root too.
        {"COPIA", 0, " - ERRORE: conversione nel formato COPIA non riuscita: ",
         "è protetto dalla scrittura", 0444},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromLatin1(c.format);
        const QString result = u"data/bonds.txt."_qs + format.toLower();
        folder.write(result, "uscita precedente");
        const QByteArray resultName = QFile::encodeName(folder.path(result));
        ::chmod(resultName.constData(), c.mode);
        struct rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous;
        if (c.limit)
            small.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &small);
        QString said;
        const int status = run({"bonds.txt", format}, &said);
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);

        EXPECT_EQ(status, 1) << c.format;
        if (c.logLine) {
            EXPECT_TRUE(log(result + u".log"_qs).contains(QString::fromUtf8(c.logLine)))
                << c.format;
        }
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << c.format << said.toStdString();
        EXPECT_EQ(folder.read(result), "uscita precedente") << c.format;
        EXPECT_TRUE(onlyResultsAndLogs()) << c.format;
        ::chmod(resultName.constData(), 0644);
    }
}

// A folder, a FIFO or a device under the settings file's name: the run that
// would read its tax rate, stamp duty, inflation and quote service's address there is
// told so once, in the log and on stderr, and goes on with the defaults; the
// FIFO is never opened, which would hold the run until some writer came.
TEST_F(FaultRunTest, SettingsFileThatIsNoFile) {
    const QString name = folder.path("renditor.ini");
    const QByteArray encoded = QFile::encodeName(name);
    folder.write("senzacodice.txt", "A;;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100\n");
    for (const NotAFile& c : NotAFiles) {
        ASSERT_TRUE(c.make(encoded.constData())) << c.reason;
        FifoGuard guard(name);
        QString said;
        EXPECT_EQ(run({"senzacodice.txt", "XML", "UPDATE"}, &said), 0) << c.reason;
        EXPECT_FALSE(guard.release()) << "aperta in lettura: " << c.reason;
        const QString warning = u"ATTENZIONE: impossibile leggere il file "_qs + name + u" ("_qs +
                                QString::fromUtf8(c.reason) +
                                u"); si usano i valori predefiniti: aliquota fiscale 12,5, "
                                u"nessuna imposta di bollo, inflazione attesa 2 %, indirizzo "
                                u"predefinito del servizio di quotazioni"_qs;
        const QString logged = log("data/senzacodice.txt.xml.log");
        EXPECT_EQ(logged.count(u"impossibile leggere il file "_qs + name), 1)
            << logged.toStdString();
        EXPECT_TRUE(logged.contains(u" - "_qs + warning + u"\r\n"_qs)) << logged.toStdString();
        EXPECT_EQ(said.count(u"impossibile leggere il file "_qs + name), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(warning)) << said.toStdString();
        EXPECT_FALSE(folder.read("data/senzacodice.txt.xml").contains("<AliquotaFiscale>"));
        EXPECT_TRUE(folder.read("data/senzacodice.txt.xml").contains("<bond>")) << c.reason;
        ::remove(encoded.constData());
    }
}

// The same under the index file's name, and a file larger than one is: the
// run is told once that no index value is there, and goes on; a linked bond
// then fails for want of them, saying why. The FIFO is never opened.
TEST_F(FaultRunTest, IndexFileThatIsNoFileOrTooLarge) {
    const QString name = folder.path("indici.txt");
    const QByteArray encoded = QFile::encodeName(name);
    folder.write("indicizzato.txt", "A;;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100;;;"
                                    "HICPxT;100\n"
                                    "B;;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100\n");
    auto check = [&](const char* reason) {
        QString said;
        EXPECT_EQ(run({"indicizzato.txt", "XML"}, &said), 0) << reason;
        const QString warning = u"ATTENZIONE: impossibile leggere il file degli indici "_qs + name +
                                u" ("_qs + QString::fromUtf8(reason) +
                                u"): nessun indice disponibile"_qs;
        EXPECT_EQ(said.count(u"impossibile leggere"_qs), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(warning)) << said.toStdString();
        const QString logged = log("data/indicizzato.txt.xml.log");
        EXPECT_TRUE(logged.contains(u" - "_qs + warning + u"\r\n"_qs)) << logged.toStdString();
        EXPECT_TRUE(logged.contains(u"ERRORE:Calcolo non eseguibile: manca l'indice HICPxT di "
                                    u"2006-04: nessun valore della serie HICPxT (il file degli "
                                    u"indici "_qs +
                                    name + u" non si è potuto leggere)\r\n"_qs))
            << logged.toStdString();
        EXPECT_EQ(folder.read("data/indicizzato.txt.xml").count("<bond>"), 1) << reason;
    };
    for (const NotAFile& c : NotAFiles) {
        ASSERT_TRUE(c.make(encoded.constData())) << c.reason;
        FifoGuard guard(name);
        check(c.reason);
        EXPECT_FALSE(guard.release()) << "aperta in lettura: " << c.reason;
        ::remove(encoded.constData());
    }
    folder.write("indici.txt", QByteArray(IndexData::MaxFileSize + 1, '#'));
    check("è più grande di 1 MB");
}

TEST_F(FaultRunTest, QuoteServerThatBreaksOffOrFloods) {
    QuoteServer server;
    folder.write("renditor.ini", "[QUOTAZIONI]\nIndirizzo=" + server.address().toUtf8() + "\n");
    folder.write("codice.txt", "A;IT0001;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2099;100\n");
    for (auto behaviour : {QuoteServer::Behaviour::CloseMidway, QuoteServer::Behaviour::Huge}) {
        server.behaviour = behaviour;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run({"codice.txt", "XML", "UPDATE"}), 0);
        // Ended by the break or the flood, not by a time limit: the shortest is
        // ten seconds of silence, far beyond what a loaded machine adds.
        EXPECT_LT(clock.elapsed(), YahooQuotes::Limits{}.IdleMs);
        const QByteArray xml = folder.read("data/codice.txt.xml");
        EXPECT_TRUE(
            xml.contains("<ErroreRicercaDati>Ricerca prezzo fallita; controllare codice titolo"))
            << int(behaviour);
        EXPECT_TRUE(xml.contains("<PrezzoOperazione>98,5</PrezzoOperazione>"));
    }
}

// A line beyond the bound is refused on its own, read past in bounded memory
// (across blocks, and at the end without a line end); the run goes on. The
// bound is the line's own bytes, whether it ends in LF or CR LF.
TEST_F(FaultRunTest, OverlongLinesAreRefusedAndTheRunGoesOn) {
    const QByteArray good = Line.chopped(1);
    enum Outcome { Good, TooLong, Read };
    const struct {
        QByteArray bytes; // with its line end
        Outcome outcome;
    } lines[] = {
        {good + "\n", Good},
        {QByteArray(3 << 20, 'x') + "\n", TooLong},
        {good + "\r\n", Good},
        {QByteArray(64 * 1024 + 1, 'y') + "\n", TooLong},
        {QByteArray(64 * 1024, 'z') + "\n", Read},
        {QByteArray(64 * 1024, 'z') + "\r\n", Read},
        {QByteArray(64 * 1024 + 1, 'y') + "\r\n", TooLong},
        {good + "\n", Good},
        {QByteArray(200'000, 'w'), TooLong},
    };
    QByteArray file;
    for (const auto& line : lines)
        file += line.bytes;
    folder.write("lunghe.txt", file);
    EXPECT_EQ(run({"lunghe.txt", "XML"}), 0);
    const QString text = log("data/lunghe.txt.xml.log");
    const QString tooLong = u"ERRORE:Riga troppo lunga: oltre 65536 byte"_qs;
    // The lines of exactly the bound are read, and judged as any other.
    const QString judged = u"ERRORE:Numero di parametri non corretto"_qs;
    int n = 0;
    for (const auto& line : lines) {
        ++n;
        const QString logged = u" - Elaboro riga -> %1\r\n\\d{14} - "_qs.arg(n);
        switch (line.outcome) {
        case Good:
            EXPECT_TRUE(text.contains(u"Riga -> %1 elaborata correttamente"_qs.arg(n))) << n;
            break;
        case TooLong:
            EXPECT_TRUE(text.contains(QRegularExpression(logged + tooLong))) << n;
            break;
        case Read:
            EXPECT_TRUE(text.contains(QRegularExpression(logged + judged))) << n;
            break;
        }
    }
    EXPECT_EQ(text.count(tooLong), 4);
    EXPECT_EQ(folder.read("data/lunghe.txt.xml").count("<bond>"), 3);

    // The CR of a line of the bound as the last byte of the reader's first
    // block of 1 MiB, its LF the first of the next: short lines before it fill
    // the block up to there.
    QByteArray filler = "xx\n";
    while (filler.size() < (1 << 20) - (64 * 1024 + 1))
        filler += "x\n";
    ASSERT_EQ(filler.size() + 64 * 1024 + 1, 1 << 20);
    folder.write("confine.txt", filler + QByteArray(64 * 1024, 'z') + "\r\n" + good + "\n");
    EXPECT_EQ(run({"confine.txt", "XML"}), 0);
    const QString atEdge = log("data/confine.txt.xml.log");
    EXPECT_FALSE(atEdge.contains(tooLong));
    EXPECT_EQ(folder.read("data/confine.txt.xml").count("<bond>"), 1);
}

// A run that ends its process keeps its handler of the termination signals to
// that end: a signal once the run is over is only taken note of, neither a
// kill nor an interruption. The test's own process stands for it here, and
// gets back its own handling after.
TEST_F(FaultRunTest, ARunThatEndsItsProcessIsNoLongerEndedByASignal) {
    const int handled[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ};
    struct sigaction before[std::size(handled)];
    for (std::size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], nullptr, &before[i]);
    EXPECT_EQ(principale::runBatch({u"bonds.txt"_qs, u"XML"_qs}, /*processEnds=*/true), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::raise(signal);
    EXPECT_TRUE(log("data/bonds.txt.xml.log").endsWith(u" - Procedura terminata\r\n"_qs));
    for (std::size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], &before[i], nullptr);
}

// More lines than a 16-bit counter holds; good lines every thousand, the rest
// cheap bad ones, so that the test stays quick and the log tells each number.
TEST_F(FaultRunTest, AMillionLinesAreNumberedRight) {
    const int lines = qEnvironmentVariableIntValue("RENDITOR_LARGE_BATCH_LINES") > 0
                          ? qEnvironmentVariableIntValue("RENDITOR_LARGE_BATCH_LINES")
                          : 1'000'000;
    {
        QFile input(folder.path("grande.txt"));
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int n = 1; n <= lines; ++n) {
            block += n % 1000 == 0 ? Line : QByteArray("x\n");
            if (block.size() > 1 << 20) {
                input.write(block);
                block.clear();
            }
        }
        input.write(block);
    }
    EXPECT_EQ(run({"grande.txt", "XML"}), 0);
    QFile logFile(folder.path("data/grande.txt.xml.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    int good = 0;
    qint64 lastStarted = 0;
    bool sawBeyond16Bits = false;
    while (!logFile.atEnd()) {
        const QByteArray line = logFile.readLine();
        if (line.contains(" elaborata correttamente"))
            ++good;
        const auto at = line.indexOf(" - Elaboro riga -> ");
        if (at >= 0) {
            const qint64 n = line.mid(at + 19).trimmed().toLongLong();
            EXPECT_EQ(n, lastStarted + 1);
            lastStarted = n;
            sawBeyond16Bits = sawBeyond16Bits || n == 32768;
        }
    }
    EXPECT_EQ(lastStarted, lines);
    EXPECT_EQ(good, lines / 1000);
    EXPECT_TRUE(sawBeyond16Bits || lines < 32768);
    const QByteArray xml = folder.read("data/grande.txt.xml");
    EXPECT_EQ(xml.count("<bond>"), lines / 1000);
    QFile::remove(folder.path("grande.txt"));
    QFile::remove(folder.path("data/grande.txt.xml"));
    QFile::remove(folder.path("data/grande.txt.xml.log"));
}

// --- Whole processes ---------------------------------------------------------

// Whether `process` was ended by `signal` itself.
::testing::AssertionResult endedBy(const QProcess& process, int signal) {
    if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == signal)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (process.exitStatus() == QProcess::CrashExit ? "ended by signal " : "status ")
           << process.exitCode() << ", not by " << strsignal(signal);
}

// The program copied into the test's folder, which becomes its own, with the
// shipped stylesheets and its own libraries beside it.
class ProcessRunTest : public FaultRunTest {
protected:
    ProcessRunTest() {
        QFile::copy(QStringLiteral(RENDITOR_EXECUTABLE), folder.path("renditor"));
        QFile::setPermissions(folder.path("renditor"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(copyBuildLibraries(folder.path("lib/renditor")));
        for (const char* name : {"HTML.xslt", "CSV.xslt"}) {
            QFile::remove(folder.path(u"xslt/"_qs + QLatin1String(name)));
            QFile::copy(QStringLiteral(RENDITOR_XSLT_DIR "/") + QLatin1String(name),
                        folder.path(u"xslt/"_qs + QLatin1String(name)));
        }
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QString& locale = u"it_IT.UTF-8"_qs) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(programEnvironment(locale));
        process->start(folder.path("renditor"), arguments);
        process->waitForStarted();
        return process;
    }

    // Lines that read alike in every locale: dates as ISO 8601 writes them, and
    // a description `padding` bytes longer than its number.
    static QByteArray isoLines(int count, int padding = 0) {
        const QByteArray pad(padding, 'x');
        QByteArray lines;
        for (int i = 0; i < count; ++i)
            lines += "Titolo " + QByteArray::number(i) + pad +
                     ";IT0001;2004-03-01;97;4;2;2006-07-24;98.5;10000;2009-03-01;100\n";
        return lines;
    }

    // A run that ran out of memory: its word on the terminal and last in its
    // log (when it had opened one), status 1, the earlier result as it was and
    // no temporary file.
    void expectOutOfMemory(QProcess& process, const QString& result, const std::string& name) {
        ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(120'000))
            << name;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), 1) << name;
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(said.contains(u"renditor: ERRORE: memoria esaurita\n"_qs))
            << name << ": " << said.toStdString();
        const QString logName = result + u".log"_qs;
        if (folder.exists(logName)) {
            EXPECT_TRUE(log(logName).endsWith(u" - ERRORE: memoria esaurita\r\n"_qs)) << name;
        }
        EXPECT_EQ(folder.read(result), "risultato precedente") << name;
        EXPECT_TRUE(onlyResultsAndLogs()) << name;
    }

    static QByteArray goodLines(int count) {
        QByteArray lines;
        for (int i = 0; i < count; ++i)
            lines += "Titolo " + QByteArray::number(i) +
                     ";IT0001;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n";
        return lines;
    }

    // The size of the temporary file beside `result`, -1 while there is none.
    qint64 temporarySize(const QString& result) const {
        const QFileInfo final(folder.path(result));
        for (const QFileInfo& file :
             QDir(final.absolutePath()).entryInfoList({final.fileName() + u".*"_qs}, QDir::Files))
            if (!file.fileName().endsWith(u".log"))
                return file.size();
        return -1;
    }

    // What a run interrupted by `signal` must leave: the earlier result as it
    // was (or none), and after a signal it can handle, its word on the log and
    // the terminal, no temporary file, and an end by the signal itself, which
    // a shell takes for one (a loop stops).
    void expectInterrupted(QProcess& process, const QString& result, int signal, bool earlier,
                           const std::string& name) {
        ASSERT_TRUE(process.waitForFinished(120'000)) << name;
        if (earlier)
            EXPECT_EQ(folder.read(result), "risultato precedente") << name;
        else
            EXPECT_FALSE(folder.exists(result)) << name;
        if (signal == SIGKILL) {
            // Nothing tidies up after SIGKILL: the final name is what matters.
            const QFileInfo final(folder.path(result));
            QDir data(final.absolutePath());
            for (const QString& left : data.entryList({final.fileName() + u".??????"_qs}))
                data.remove(left);
            return;
        }
        EXPECT_TRUE(endedBy(process, signal)) << name;
        const QString message = u"ERRORE: procedura interrotta dal segnale "_qs +
                                QString::fromLatin1(TerminationSignals::name(signal));
        EXPECT_TRUE(log(result + u".log"_qs).endsWith(message + u"\r\n"_qs)) << name;
        EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains(message))
            << name;
        EXPECT_TRUE(onlyResultsAndLogs()) << name;
    }
};

// The input is a FIFO the test writes into, so the run cannot end before the
// kill: an XML run is killed once its result has grown part-way, a
// stylesheet run while it still collects the lines of its document.
TEST_F(ProcessRunTest, KilledRunLeavesTheEarlierResultWhole) {
    struct Case {
        const char* format;
        int signal;
        bool earlier;
    };
    for (const Case c :
         {Case{"XML", SIGKILL, true}, Case{"XML", SIGKILL, false}, Case{"XML", SIGTERM, true},
          Case{"HTML", SIGTERM, true}, Case{"CSV", SIGINT, false}}) {
        const QString format = QString::fromLatin1(c.format);
        const QString result = u"data/grande.txt."_qs + format.toLower();
        const std::string name = c.format + std::string(" ") + strsignal(c.signal);
        QFile::remove(folder.path(result));
        if (c.earlier)
            folder.write(result, "risultato precedente");
        FifoFeed input(folder.path("grande.txt"));
        ASSERT_TRUE(input.made()) << name;
        QDir().mkpath(folder.path("data")); // watched for the result's growth
        auto process = start({"grande.txt", format});
        ASSERT_TRUE(input.waitForReader()) << name;
        const qint64 partWay = format == u"XML" ? 300 * 1024 : 0;
        // More lines a chunk at a time until the result has grown that far;
        // a run that kept everything to its end would stop the loop.
        int chunks = 0;
        while (temporarySize(result) < partWay && chunks < 200) {
            ASSERT_TRUE(input.write(goodLines(1000))) << name;
            ++chunks;
        }
        ASSERT_TRUE(waitForFolder(folder.path("data"), [&] {
            return temporarySize(result) >= partWay;
        })) << name;
        ::kill(pid_t(process->processId()), c.signal);
        expectInterrupted(*process, result, c.signal, c.earlier, name);
    }
}

// The input is whole; the stylesheet reads a FIFO first, which tells the test
// that the conversion has begun and holds it there until the test lets it go
// on into a count that takes minutes (cubic in the bonds, in bounded memory).
// The run is interrupted at the FIFO and, separately, in the count.
TEST_F(ProcessRunTest, RunInterruptedInItsConversionLeavesTheEarlierResultWhole) {
    folder.write("conversione.txt", goodLines(2000));
    folder.write(
        "xslt/LENTO.xslt",
        "<xsl:stylesheet version=\"1.0\" "
        "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/><xsl:template match=\"/\">"
        "<xsl:value-of select=\"document('porta.xml')/porta\"/>"
        "<xsl:value-of select=\"count(//bond[count(//bond[count(//bond) &gt; 0]) &gt; 0])\"/>"
        "</xsl:template></xsl:stylesheet>");
    struct Case {
        const char* name;
        int signal;
        bool letGo;
    };
    for (const Case c : {Case{"at the FIFO", SIGTERM, false}, Case{"in the count", SIGTERM, true},
                         Case{"in the count", SIGKILL, true}}) {
        const QString result = u"data/conversione.txt.lento"_qs;
        const std::string name = c.name + std::string(" ") + strsignal(c.signal);
        folder.write(result, "risultato precedente");
        FifoFeed gate(folder.path("xslt/porta.xml"));
        ASSERT_TRUE(gate.made()) << name;
        auto process = start({"conversione.txt", "LENTO"});
        ASSERT_TRUE(gate.waitForReader()) << name;
        if (c.letGo) {
            ASSERT_TRUE(gate.write("<porta>aperta</porta>")) << name;
            gate.close();
        }
        ::kill(pid_t(process->processId()), c.signal);
        expectInterrupted(*process, result, c.signal, /*earlier=*/true, name);
    }
}

TEST_F(ProcessRunTest, RunsStartedTogetherEachWriteWhatTheyWriteAlone) {
    folder.write("insieme.txt", goodLines(300) + "riga sbagliata\n" + goodLines(300));
    const QStringList formats = {u"XML"_qs, u"HTML"_qs, u"CSV"_qs};
    std::map<QString, QByteArray> alone;
    for (const QString& format : formats) {
        auto process = start({"insieme.txt", format});
        ASSERT_TRUE(process->waitForFinished(60'000));
        ASSERT_EQ(process->exitCode(), 0) << format.toStdString();
        alone[format] = folder.read(u"data/insieme.txt."_qs + format.toLower());
        ASSERT_FALSE(alone[format].isEmpty());
    }
    for (int round = 0; round < 3; ++round) {
        // The three formats, and a second run of one of them: the last to end wins whole.
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QString& format : formats + QStringList{u"HTML"_qs})
            running.push_back(start({"insieme.txt", format}));
        for (auto& process : running) {
            ASSERT_TRUE(process->waitForFinished(60'000));
            EXPECT_EQ(process->exitCode(), 0)
                << round << " " << process->readAllStandardError().toStdString();
        }
        for (const QString& format : formats)
            EXPECT_EQ(folder.read(u"data/insieme.txt."_qs + format.toLower()), alone[format])
                << round << " " << format.toStdString();
        // Two runs of one format took turns at its log: it is the last one's.
        EXPECT_EQ(log("data/insieme.txt.html.log").count(u" - Avviata procedura batch\r\n"_qs), 1);
        for (const QString& line :
             log("data/insieme.txt.html.log").split(u"\r\n"_qs, Qt::SkipEmptyParts))
            EXPECT_TRUE(QRegularExpression(u"^\\d{14} - [^\\r\\n]*$"_qs).match(line).hasMatch() &&
                        !line.mid(17).contains(QRegularExpression(u"\\d{14} - "_qs)))
                << line.toStdString();
    }
    EXPECT_TRUE(onlyResultsAndLogs());
}

TEST_F(ProcessRunTest, InputFromAPipeIsReadToItsEnd) {
    auto process = start({"/dev/stdin", "XML"});
    process->write(goodLines(50));
    process->waitForBytesWritten();
    // The first lines worked out with nothing more waiting in the pipe: a
    // pause in the input is not its end.
    ASSERT_TRUE(waitUntil([&] { return waitsOnEmptyStandardInput(process->processId()); }));
    process->write(goodLines(70));
    process->closeWriteChannel();
    ASSERT_TRUE(process->waitForFinished(60'000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(process->readAllStandardOutput()),
              folder.path("data/stdin.xml") + u'\n');
    EXPECT_EQ(folder.read("data/stdin.xml").count("<bond>"), 120);
}

// Opens the FIFO for writing once a run has opened it for reading: the run
// is then held there, with its log open, until the FIFO is written and closed.
int writerOnceRead(const QString& fifo) {
    return openOnceRead(fifo);
}

bool saidOnStderr(QProcess& process, const QString& text, QString& said) {
    QElapsedTimer clock;
    clock.start();
    while (!said.contains(text) && clock.elapsed() < 60'000) {
        process.waitForReadyRead(100);
        said += QString::fromLocal8Bit(process.readAllStandardError());
    }
    return said.contains(text);
}

// "-" reads standard input, "-o -" writes standard output: the same bytes as a
// file run, nothing else on that stream and no result in the data folder.
TEST_F(ProcessRunTest, DashIsStandardInputAndStandardOutput) {
    const QByteArray input = goodLines(30) + "riga sbagliata\n";
    folder.write("bonds.txt", input);
    for (const char* format : {"XML", "CSV"}) {
        SCOPED_TRACE(format);
        const QString name = QString::fromLatin1(format).toLower();
        auto alone = start({"bonds.txt", format});
        ASSERT_TRUE(alone->waitForFinished(60'000));
        const QByteArray expected = folder.read(u"data/bonds.txt."_qs + name);
        ASSERT_FALSE(expected.isEmpty());

        auto piped = start({"-o", "-", "-", format});
        piped->write(input);
        piped->closeWriteChannel();
        ASSERT_TRUE(piped->waitForFinished(60'000));
        EXPECT_EQ(piped->exitCode(), 0);
        EXPECT_EQ(piped->readAllStandardOutput(), expected);
        EXPECT_TRUE(QString::fromLocal8Bit(piped->readAllStandardError())
                        .contains(u"1 riga scartata su 31"_qs));
        EXPECT_FALSE(folder.exists(u"data/stdin."_qs + name));
        const QString text = log(u"data/stdin."_qs + name + u".log"_qs);
        EXPECT_TRUE(text.contains(u" - File di input -> standard input\r\n"_qs) &&
                    text.contains(u" - Nome file generato -> standard output\r\n"_qs))
            << text.toStdString();
    }
    EXPECT_EQ(QDir(folder.path("data")).entryList({u"stdin.*"_qs}, QDir::Files),
              (QStringList{u"stdin.csv.log"_qs, u"stdin.xml.log"_qs}));
}

// What a shell makes of a process's end: its status, or 128 plus the signal
// that ended it.
int shellStatus(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode()
                                                       : process.exitCode();
}

// A standard output that takes nothing (a full device): the run says so; a
// result already in place stays, and its status (5) tells the missing path
// from a failed run (1). A reader that went away (a pipe closed, as by
// `| head -1`) ends the run quietly, as SIGPIPE would: 141, nothing on the
// terminal, no temporary file; a result in place stays there too.
TEST_F(ProcessRunTest, StandardOutputThatCannotBeWritten) {
    enum Output { Full, Closed };
    struct Case {
        Output output;
        QStringList arguments;
        int status;
        const char* said;   // on stderr; nullptr: nothing at all
        const char* result; // in data/ afterwards; nullptr: none
    };
    const Case cases[] = {
        {Full,
         {"bonds.txt", "XML"},
         5,
         "scrittura sullo standard output non riuscita",
         "bonds.txt.xml"},
        {Full,
         {"-o", "-", "bonds.txt", "XML"},
         1,
         "scrittura sullo standard output non riuscita",
         nullptr},
        {Full,
         {"-o", "-", "bonds.txt", "CSV"},
         1,
         "scrittura sullo standard output non riuscita",
         nullptr},
        {Full,
         {"-o", "/dev/stdout", "bonds.txt", "XML"},
         1,
         "scrittura su /dev/stdout non riuscita",
         nullptr},
        {Full, {"--help"}, 1, "scrittura sullo standard output non riuscita", nullptr},
        {Closed, {"bonds.txt", "XML"}, 141, nullptr, "bonds.txt.xml"},
        {Closed, {"-o", "-", "bonds.txt", "XML"}, 141, nullptr, nullptr},
        {Closed, {"-o", "-", "bonds.txt", "CSV"}, 141, nullptr, nullptr},
        {Closed, {"-o", "/dev/stdout", "bonds.txt", "HTML"}, 141, nullptr, nullptr},
        {Closed, {"--version"}, 141, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name =
            (c.output == Full ? "full: " : "closed: ") + c.arguments.join(u' ').toStdString();
        for (const QString& file : QDir(folder.path("data")).entryList(QDir::Files))
            QFile::remove(folder.path(u"data/"_qs + file));
        QProcess process;
        int pipe[2] = {-1, -1};
        if (c.output == Full) {
            process.setStandardOutputFile(u"/dev/full"_qs);
        } else {
            // A pipe whose reader is gone before the program writes; SIGPIPE
            // as a shell leaves it.
            ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
            ::close(pipe[0]);
            const int writer = pipe[1];
            process.setChildProcessModifier([writer] {
                ::dup2(writer, STDOUT_FILENO);
                std::signal(SIGPIPE, SIG_DFL);
            });
        }
        process.setProcessEnvironment(programEnvironment());
        process.start(folder.path("renditor"), c.arguments);
        if (pipe[1] >= 0)
            ::close(pipe[1]);
        ASSERT_TRUE(process.waitForFinished(60'000)) << name;
        EXPECT_EQ(shellStatus(process), c.status) << name;
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        if (c.said) {
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.said)))
                << name << ": " << said.toStdString();
        } else {
            EXPECT_EQ(said, QString()) << name;
        }
        for (const char* format : {"xml", "csv", "html"}) {
            const QString result = u"bonds.txt."_qs + QLatin1String(format);
            EXPECT_EQ(folder.exists(u"data/"_qs + result),
                      c.result && result == QLatin1String(c.result))
                << name << ": " << result.toStdString();
        }
        EXPECT_TRUE(onlyResultsAndLogs()) << name;
        if (c.arguments.size() > 1) {
            EXPECT_TRUE(log(u"data/bonds.txt."_qs + c.arguments.last().toLower() + u".log"_qs)
                            .endsWith(u" - Procedura terminata\r\n"_qs))
                << name;
        }
    }
}

// A character device or a FIFO named by -o takes the complete result, copied
// into it at the end: no temporary file or rename beside it, no result in the
// data folder, no path on standard output, and it stays what it is. A chain
// of links names the file at its end, as one link does. A device that cannot
// take the result fails the run.
TEST_F(ProcessRunTest, DevicesFifosAndChainsOfLinksAsTargets) {
    auto alone = start({"bonds.txt", "HTML"});
    ASSERT_TRUE(alone->waitForFinished(60'000));
    const QByteArray page = folder.read("data/bonds.txt.html");
    ASSERT_TRUE(page.contains("<html")) << page.left(40).constData();
    QFile::remove(folder.path("data/bonds.txt.html"));

    // /dev/null and /dev/stdout, a pipe to the test here.
    for (const char* device : {"/dev/null", "/dev/stdout"}) {
        auto process = start({"-o", device, "bonds.txt", "HTML"});
        ASSERT_TRUE(process->waitForFinished(60'000)) << device;
        EXPECT_EQ(shellStatus(*process), 0) << device << process->readAllStandardError().data();
        EXPECT_EQ(process->readAllStandardOutput(),
                  QByteArray(device) == "/dev/stdout" ? page : QByteArray())
            << device;
        EXPECT_TRUE(
            log("data/bonds.txt.html.log")
                .contains(u" - Nome file generato -> "_qs + QLatin1String(device) + u"\r\n"_qs))
            << device;
        EXPECT_FALSE(folder.exists("data/bonds.txt.html")) << device;
        EXPECT_TRUE(onlyResultsAndLogs()) << device;
    }
    struct stat status {};
    EXPECT_TRUE(::stat("/dev/null", &status) == 0 && S_ISCHR(status.st_mode));

    // A FIFO, read by the test once the run opens it.
    const QString fifo = folder.path("tubo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto toFifo = start({"-o", fifo, "bonds.txt", "HTML"});
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QByteArray received;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, got);
    ::close(reader);
    ASSERT_TRUE(toFifo->waitForFinished(60'000));
    EXPECT_EQ(shellStatus(*toFifo), 0);
    EXPECT_EQ(received, page);
    EXPECT_EQ(toFifo->readAllStandardOutput(), QByteArray());
    EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &status) == 0 &&
                S_ISFIFO(status.st_mode));
    EXPECT_EQ(QDir(folder.path()).entryList({u"tubo*"_qs}, QDir::System | QDir::Files),
              QStringList{u"tubo"_qs});

    // a -> b -> c.html: c.html takes the result, the links stay.
    folder.write("c.html", "prima");
    QFile::link(u"b"_qs, folder.path("a"));
    QFile::link(u"c.html"_qs, folder.path("b"));
    auto chained = start({"-o", folder.path("a"), "bonds.txt", "HTML"});
    ASSERT_TRUE(chained->waitForFinished(60'000));
    EXPECT_EQ(shellStatus(*chained), 0) << chained->readAllStandardError().data();
    EXPECT_EQ(folder.read("c.html"), page);
    EXPECT_TRUE(QFileInfo(folder.path("a")).isSymLink() && QFileInfo(folder.path("b")).isSymLink());
    EXPECT_EQ(QDir(folder.path()).entryList({u"c.html*"_qs}, QDir::Files),
              QStringList{u"c.html"_qs});

    auto full = start({"-o", "/dev/full", "bonds.txt", "HTML"});
    ASSERT_TRUE(full->waitForFinished(60'000));
    EXPECT_EQ(shellStatus(*full), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(full->readAllStandardError())
                    .contains(u"scrittura su /dev/full non riuscita"_qs));
    EXPECT_TRUE(onlyResultsAndLogs());
}

// A result named with -o that would destroy a file of the run, or could only
// fail at the end, is refused before anything is written, the log included.
TEST_F(ProcessRunTest, OutputThatWouldDestroyAFileOfTheRunIsRefusedFirst) {
    folder.write("data/bonds.txt.html.log", "registro precedente");
    folder.write("protetto.html", "protetto");
    QFile::setPermissions(folder.path("protetto.html"), QFile::ReadOwner | QFile::ReadGroup);
    QFile::link(folder.path("bonds.txt"), folder.path("collegamento.txt"));
    struct Case {
        const char* target; // in the program's folder
        const char* reason;
    };
    const Case cases[] = {
        {"data", "è una cartella"},
        {"bonds.txt", "è il file di input"},
        {"collegamento.txt", "è il file di input"},
        {"data/bonds.txt.html.log", "è il registro della procedura"},
        {"xslt/HTML.xslt", "è il foglio di stile"},
        {"renditor", "è il programma"},
        {"protetto.html", "è protetto dalla scrittura"},
    };
    const auto files = [&] {
        std::map<QString, QByteArray> all;
        for (const QString& name :
             QDir(folder.path("")).entryList(QDir::Files) +
                 QDir(folder.path("data"))
                     .entryList(QDir::Files)
                     .replaceInStrings(QRegularExpression(u"^"_qs), u"data/"_qs))
            all[name] = folder.read(name);
        return all;
    };
    const auto before = files();
    for (const Case& c : cases) {
        auto process = start({"-o", folder.path(c.target), "bonds.txt", "HTML"});
        ASSERT_TRUE(process->waitForFinished(60'000)) << c.target;
        EXPECT_EQ(process->exitCode(), 2) << c.target;
        const QString said = QString::fromLocal8Bit(process->readAllStandardError());
        EXPECT_TRUE(said.contains(u"impossibile scrivere il risultato in "_qs +
                                  folder.path(c.target) + u": "_qs + QString::fromUtf8(c.reason)))
            << c.target << ": " << said.toStdString();
        EXPECT_EQ(files(), before) << c.target;
    }
    EXPECT_EQ(folder.read("data/bonds.txt.html.log"), "registro precedente");
}

// An address sanitizer's allocator ends the process when memory runs out,
// instead of failing the allocation: these runs are left to the Release build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AllocatorEndsTheProcess = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AllocatorEndsTheProcess = true;
#else
constexpr bool AllocatorEndsTheProcess = false;
#endif
#else
constexpr bool AllocatorEndsTheProcess = false;
#endif

// Memory that runs out at a chosen step of a run. The run is held at the step
// by a FIFO (its input, or a file its stylesheet reads), its data segment is
// then bounded to what it holds (RLIMIT_DATA, which leaves the stack alone),
// and it is let go: whatever it asks for next is refused. Each time it ends
// as out of memory, under either locale; a document of 150,000 bonds is
// larger than what freeing it could once find.
TEST_F(ProcessRunTest, MemoryThatRunsOutAtAnyStepEndsTheRunCleanly) {
    if (AllocatorEndsTheProcess)
        GTEST_SKIP() << "the address sanitizer's allocator ends the process";
    enum class Hold { BeforeTheFirstLine, AfterTheLines, InTheConversion };
    struct Case {
        const char* step;
        QStringList options;
        const char* format;
        Hold hold;
    };
    const Case cases[] = {
        {"while reading", {"-j", "2"}, "XML", Hold::BeforeTheFirstLine},
        {"inside the document", {"-j", "1"}, "HTML", Hold::AfterTheLines},
        {"with the portfolio", {"-j", "2", "--portafoglio"}, "CSV", Hold::AfterTheLines},
        {"inside the conversion", {"-j", "1"}, "PESANTE", Hold::InTheConversion},
    };
    // A conversion that copies the whole document, once the test lets it go on.
    folder.write("xslt/PESANTE.xslt",
                 "<xsl:stylesheet version=\"1.0\" "
                 "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                 "<xsl:output method=\"xml\"/><xsl:template match=\"/\">"
                 "<xsl:value-of select=\"document('porta.xml')/porta\"/>"
                 "<xsl:copy-of select=\"/\"/></xsl:template></xsl:stylesheet>");
    const QByteArray bonds = isoLines(150'000);
    folder.write("documento.txt", bonds);
    for (const char* locale : {"it_IT.UTF-8", "C.UTF-8"}) {
        for (const Case& c : cases) {
            const std::string name = c.step + std::string(" ") + locale;
            const bool converting = c.hold == Hold::InTheConversion;
            const QString input = converting ? u"documento.txt"_qs : u"grande.txt"_qs;
            const QString result =
                u"data/"_qs + input + u'.' + QString::fromLatin1(c.format).toLower();
            folder.write(result, "risultato precedente");
            FifoFeed lines(folder.path("grande.txt"));
            FifoFeed gate(folder.path("xslt/porta.xml"));
            ASSERT_TRUE(lines.made() && gate.made()) << name;
            auto process =
                start(c.options + QStringList{input, QString::fromLatin1(c.format)}, locale);
            const qint64 pid = process->processId();
            FifoFeed& held = converting ? gate : lines;
            ASSERT_TRUE(held.waitForReader()) << name;
            if (c.hold == Hold::AfterTheLines) {
                const bool portfolio = c.options.contains(u"--portafoglio"_qs);
                ASSERT_TRUE(lines.write(portfolio ? isoLines(20'000) : bonds)) << name;
            }
            const QString fifo = folder.path(converting ? "xslt/porta.xml" : "grande.txt");
            ASSERT_TRUE(waitUntil([&] { return waitsOnEmptyFifo(pid, fifo); })) << name;
            const qint64 holds = dataSegmentBytes(pid);
            ASSERT_GT(holds, 0) << name;
            const struct rlimit limit = {rlim_t(holds), rlim_t(holds)};
            ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_DATA, &limit, nullptr), 0) << name;
            // Let go; the run may end before it has taken all of it.
            if (converting)
                gate.write("<porta>aperta</porta>");
            else
                lines.write(c.hold == Hold::BeforeTheFirstLine ? isoLines(2'000, 20'000)
                                                               : isoLines(20'000));
            held.close();
            expectOutOfMemory(*process, result, name);
        }
    }
}

// The least data segment in which the program starts and says its version,
// to a mebibyte.
qint64 leastDataSegment(const QString& program) {
    qint64 fails = 0, starts = qint64(4) << 30;
    while (starts - fails > (1 << 20)) {
        const qint64 tried = (fails + starts) / 2;
        QProcess process;
        process.setProcessEnvironment(programEnvironment());
        process.setChildProcessModifier([tried] {
            const struct rlimit limit = {rlim_t(tried), rlim_t(tried)};
            ::setrlimit(RLIMIT_DATA, &limit);
        });
        process.start(program, {u"--version"_qs});
        const bool started = process.waitForFinished(60'000) &&
                             process.exitStatus() == QProcess::NormalExit &&
                             process.exitCode() == 0;
        (started ? starts : fails) = tried;
    }
    return starts;
}

// Memory bounded in the child from its start, a run to XML on one thread, on
// two and on eight: the workers and the thread that writes the file run out
// too, at whatever step the bound falls. Every run either writes its whole
// result or ends as out of memory; none is ended by an exception on a thread.
TEST_F(ProcessRunTest, MemoryThatRunsOutOnAnyThreadEndsTheRunCleanly) {
    if (AllocatorEndsTheProcess)
        GTEST_SKIP() << "the address sanitizer's allocator ends the process";
    constexpr int Lines = 20'000;
    folder.write("fili.txt", isoLines(Lines));
    const qint64 least = leastDataSegment(folder.path("renditor"));
    for (const char* jobs : {"1", "2", "8"}) {
        int outOfMemory = 0;
        for (qint64 extra = 0; extra <= (qint64(96) << 20); extra += qint64(4) << 20) {
            const std::string name =
                std::string("-j ") + jobs + " +" + std::to_string(extra >> 20) + " MiB";
            const qint64 bound = least + extra;
            folder.write("data/fili.txt.xml", "risultato precedente");
            QFile::remove(folder.path("data/fili.txt.xml.log"));
            QProcess process;
            process.setProcessEnvironment(programEnvironment());
            process.setChildProcessModifier([bound] {
                const struct rlimit limit = {rlim_t(bound), rlim_t(bound)};
                ::setrlimit(RLIMIT_DATA, &limit);
            });
            process.start(folder.path("renditor"), {"-q", "-j", jobs, "fili.txt", "XML"});
            ASSERT_TRUE(process.waitForFinished(120'000)) << name;
            ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
            if (process.exitCode() == 0) {
                const QByteArray written = folder.read("data/fili.txt.xml");
                EXPECT_EQ(written.count("<bond>"), Lines) << name;
                EXPECT_TRUE(written.endsWith("</bonds>\r\n")) << name;
                EXPECT_TRUE(onlyResultsAndLogs()) << name;
                continue;
            }
            ++outOfMemory;
            expectOutOfMemory(process, u"data/fili.txt.xml"_qs, name);
        }
        // The least bound leaves no room for the lines' work.
        EXPECT_GT(outOfMemory, 0) << jobs;
    }
}

// The threads of a run, started afresh for each, register no destructor of a
// thread_local object: the C library ends the process when it has no memory
// for one, and memory may run out just as a worker, the writer or the flusher
// takes its first step. The first run stands for what the calling thread sets
// up once for good; the second's threads are all new.
TEST_F(FaultRunTest, ARunsThreadsRegisterNothingTheCLibraryWouldAbortFor) {
    const int before = threadExitDestructors();
    std::thread([] {
        thread_local std::string seen = "visto";
        EXPECT_EQ(seen.size(), 5u);
    }).join();
    ASSERT_EQ(threadExitDestructors(), before + 1) << "the count misses such objects";

    QByteArray lines; // beyond the flusher's first step of 4 MiB of XML
    for (int i = 0; i < 6'000; ++i)
        lines += Line;
    folder.write("fili.txt", lines);
    ASSERT_EQ(run({"-j", "4", "fili.txt", "XML"}), 0);
    const int settled = threadExitDestructors();
    ASSERT_EQ(run({"-j", "4", "fili.txt", "XML"}), 0);
    ASSERT_GT(QFileInfo(folder.path("data/fili.txt.xml")).size(), 4 << 20);
    EXPECT_EQ(threadExitDestructors(), settled);
}

// A run under the locale of the user's environment, in locales of several
// scripts: "." and "," both read as the decimal separator, in the lines and
// in the settings file, and what the run writes keeps ASCII digits, with the
// locale's own separator. A locale this machine lacks is skipped.
class LocaleRunTest : public ProcessRunTest, public ::testing::WithParamInterface<TestLocale> {};

TEST_P(LocaleRunTest, BothMarksReadAndTheDigitsStayAscii) {
    const TestLocale& row = GetParam();
    if (!machineHasLocale(row.environment))
        GTEST_SKIP() << row.environment << " is not on this machine (tools/bootstrap.sh)";
    const QString decimal = QString::fromUtf8(row.decimal);
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=12,5\nImpostaBollo=0.2\n");
    folder.write("righe.txt",
                 "Punto;IT0001;2004-03-01;97;4;2;2006-07-24;98.5;10000;2009-03-01;100\n"
                 "Virgola;IT0002;2004-03-01;97;4,0;2;2006-07-24;98,5;10000;2009-03-01;"
                 "100,0\n");
    static const QRegularExpression otherDigit(u"(?![0-9])\\p{Nd}"_qs);
    for (const char* format : {"XML", "HTML"}) {
        auto process = start({"righe.txt", format}, QString::fromLatin1(row.environment));
        ASSERT_TRUE(process->waitForFinished(60'000)) << format;
        EXPECT_EQ(process->exitCode(), 0) << format;
        const QString said = QString::fromLocal8Bit(process->readAllStandardError());
        EXPECT_FALSE(said.contains(u"scartat"_qs)) << format << ": " << said.toStdString();
        const QString written = QString::fromUtf8(
            folder.read(u"data/righe.txt."_qs + QString::fromLatin1(format).toLower()));
        EXPECT_FALSE(otherDigit.match(written).hasMatch()) << format;
        EXPECT_FALSE(written.contains(u"NaN"_qs)) << format;
        if (QLatin1String(format) == u"XML") {
            EXPECT_EQ(written.count(u"<PrezzoOperazione>98"_qs + decimal + u"5</"_qs), 2);
            EXPECT_EQ(written.count(u"<ImpostaBollo>0"_qs + decimal + u"2</"_qs), 2);
            EXPECT_TRUE(log("data/righe.txt.xml.log")
                            .contains(u"Aliquota fiscale dal file delle impostazioni -> 12"_qs +
                                      decimal + u"5\r\n"_qs));
        } else {
            EXPECT_EQ(written.count(u">98"_qs + decimal + u"5</td>"_qs), 2);
            EXPECT_EQ(written.count(u">4"_qs + decimal + u"0000</td>"_qs), 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleRunTest, ::testing::ValuesIn(TestLocales),
                         [](const auto& info) { return std::string(info.param.qtName); });

// Runs of one input and format take turns at the log, so each log is one
// run's; the one that waits says so, and one stopped while waiting leaves the
// log to the run that holds it.
TEST_F(ProcessRunTest, RunsOfOneInputAndFormatTakeTurns) {
    const QString fifo = folder.path("tubo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto first = start({"tubo.txt", "XML"});
    const int firstInput = writerOnceRead(fifo);
    ASSERT_GE(firstInput, 0);
    const QString waits = u"un'altra esecuzione sullo stesso input e formato è in corso; "
                          u"attendo che termini ("_qs +
                          folder.path("data/tubo.txt.xml.log") + u')';
    auto second = start({"tubo.txt", "XML"});
    QString said;
    ASSERT_TRUE(saidOnStderr(*second, waits, said)) << said.toStdString();
    auto stopped = start({"tubo.txt", "xml"});
    QString stoppedSaid;
    ASSERT_TRUE(saidOnStderr(*stopped, waits, stoppedSaid)) << stoppedSaid.toStdString();
    ::kill(pid_t(stopped->processId()), SIGTERM);
    ASSERT_TRUE(stopped->waitForFinished(60'000));
    EXPECT_TRUE(endedBy(*stopped, SIGTERM));

    const QByteArray lines = goodLines(20);
    ASSERT_EQ(::write(firstInput, lines.constData(), size_t(lines.size())), lines.size());
    ::close(firstInput);
    ASSERT_TRUE(first->waitForFinished(60'000));
    EXPECT_EQ(first->exitCode(), 0);
    // The second has the log by now, and waits at the input.
    EXPECT_EQ(folder.read("data/tubo.txt.xml").count("<bond>"), 20);

    const int secondInput = writerOnceRead(fifo);
    ASSERT_GE(secondInput, 0);
    const QByteArray fewer = goodLines(5);
    ASSERT_EQ(::write(secondInput, fewer.constData(), size_t(fewer.size())), fewer.size());
    ::close(secondInput);
    ASSERT_TRUE(second->waitForFinished(60'000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString secondLog = log("data/tubo.txt.xml.log");
    EXPECT_EQ(secondLog.count(u" - Avviata procedura batch\r\n"_qs), 1);
    EXPECT_EQ(secondLog.count(u" - Procedura terminata\r\n"_qs), 1);
    EXPECT_TRUE(secondLog.contains(u" - Elaboro riga -> 5\r\n"_qs) &&
                !secondLog.contains(u" - Elaboro riga -> 6\r\n"_qs));
    EXPECT_FALSE(secondLog.contains(u"interrotta"_qs));
    EXPECT_EQ(folder.read("data/tubo.txt.xml").count("<bond>"), 5);
}

// A run stopped early, held at its input: the log holds the run's lines so
// far and the reason, not nothing.
TEST_F(ProcessRunTest, RunStoppedEarlyLogsItsLinesAndTheReason) {
    const QString fifo = folder.path("tubo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    folder.write("data/tubo.txt.html.log", "registro precedente");
    auto process = start({"tubo.txt", "HTML"});
    const int input = writerOnceRead(fifo);
    ASSERT_GE(input, 0);
    ::kill(pid_t(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(60'000));
    ::close(input);
    EXPECT_TRUE(endedBy(*process, SIGTERM));
    const QString text = log("data/tubo.txt.html.log");
    EXPECT_TRUE(text.contains(u" - Avviata procedura batch\r\n"_qs) &&
                text.contains(u" - File di input esistente\r\n"_qs) &&
                text.endsWith(u" - ERRORE: procedura interrotta dal segnale SIGTERM\r\n"_qs))
        << text.toStdString();
}

// A FIFO that is full until the test reads it: a process that writes into it
// (its standard output or error) is held at its first write.
class FullFifo {
public:
    explicit FullFifo(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0)
            return;
        m_reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int filler = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (filler < 0)
            return;
        const QByteArray block(4096, 'x');
        for (ssize_t put; (put = ::write(filler, block.constData(), size_t(block.size()))) > 0;)
            m_filled += put;
        ::close(filler);
    }
    ~FullFifo() {
        if (m_reader >= 0)
            ::close(m_reader);
    }
    FullFifo(const FullFifo&) = delete;
    FullFifo& operator=(const FullFifo&) = delete;

    bool made() const { return m_reader >= 0; }

    // Reads until `process` has ended (within a minute) and the FIFO is
    // empty: what the process wrote, after the filling.
    QByteArray drain(QProcess& process) {
        QByteArray read;
        char buffer[65536];
        QElapsedTimer clock;
        clock.start();
        while (!process.waitForFinished(20) && clock.elapsed() < 60'000)
            for (ssize_t got; (got = ::read(m_reader, buffer, sizeof buffer)) > 0;)
                read.append(buffer, got);
        for (ssize_t got; (got = ::read(m_reader, buffer, sizeof buffer)) > 0;)
            read.append(buffer, got);
        return read.mid(m_filled);
    }

private:
    int m_reader = -1;
    qsizetype m_filled = 0;
};

// A termination signal once the new result has its final name: the run ends
// as it went, and says it had the signal. The run is held there by a
// standard output that is full until the test reads it.
TEST_F(ProcessRunTest, SignalAfterTheResultIsInPlaceIsNoInterruption) {
    FullFifo output(folder.path("uscita"));
    ASSERT_TRUE(output.made());
    QFile::remove(folder.path("data/bonds.txt.xml"));
    QProcess process;
    process.setStandardOutputFile(folder.path("uscita"));
    QDir().mkpath(folder.path("data")); // watched for the result
    process.setProcessEnvironment(programEnvironment());
    process.start(folder.path("renditor"), {"bonds.txt", "XML"});
    ASSERT_TRUE(
        waitForFolder(folder.path("data"), [&] { return folder.exists("data/bonds.txt.xml"); }));
    ::kill(pid_t(process.processId()), SIGTERM);
    const QByteArray printed = output.drain(process);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(printed, QFile::encodeName(folder.path("data/bonds.txt.xml")) + '\n');
    const QString text = log("data/bonds.txt.xml.log");
    EXPECT_TRUE(text.contains(u" - ATTENZIONE: segnale SIGTERM ricevuto con il risultato già "
                              u"generato; la procedura si conclude regolarmente\r\n"_qs) &&
                text.endsWith(u" - Procedura terminata\r\n"_qs))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"interrotta"_qs));
    EXPECT_EQ(folder.read("data/bonds.txt.xml").count("<bond>"), 2);
}

// Once the log is complete the outcome is decided: a stream of signals then
// changes neither the status nor the log. The run is held after its log by a
// standard error that is full until the test reads it, at the summary of the
// rejected lines.
TEST_F(ProcessRunTest, SignalsOnceTheLogIsCompleteChangeNothing) {
    folder.write("bonds.txt", Line + "riga sbagliata\n");
    FullFifo errors(folder.path("errori"));
    ASSERT_TRUE(errors.made());
    QProcess process;
    process.setStandardErrorFile(folder.path("errori"));
    QDir().mkpath(folder.path("data")); // watched for the log
    process.setProcessEnvironment(programEnvironment());
    process.start(folder.path("renditor"), {"--strict", "bonds.txt", "XML"});
    ASSERT_TRUE(waitForFolder(folder.path("data"), [&] {
        return log("data/bonds.txt.xml.log").endsWith(u" - Procedura terminata\r\n"_qs);
    }));
    for (int i = 0; i < 10; ++i) {
        ::kill(pid_t(process.processId()), SIGTERM);
        ::kill(pid_t(process.processId()), SIGINT);
    }
    const QString said = QString::fromLocal8Bit(errors.drain(process));
    EXPECT_EQ(shellStatus(process), 3);
    EXPECT_TRUE(said.contains(u"1 riga scartata su 2"_qs)) << said.toStdString();
    const QString text = log("data/bonds.txt.xml.log");
    EXPECT_TRUE(text.contains(
        QRegularExpression(u" - Nome file generato -> "_qs +
                           QRegularExpression::escape(folder.path("data/bonds.txt.xml")) +
                           u"\r\n\\d{14} - Procedura terminata\r\n$"_qs)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"segnale"_qs)) << text.toStdString();
    EXPECT_EQ(folder.read("data/bonds.txt.xml").count("<bond>"), 1);
}

// A copy of the result to a standard output whose reader stalls is a step as
// any other: a signal there ends the run, and not even a kill leaves its
// temporary file, already gone from the folder while the copy runs.
TEST_F(ProcessRunTest, ACopyToAReaderThatStallsIsInterrupted) {
    folder.write("bonds.txt", goodLines(200));
    for (const int signal : {SIGTERM, SIGKILL}) {
        const std::string name = strsignal(signal);
        QFile::remove(folder.path("uscita"));
        FullFifo output(folder.path("uscita"));
        ASSERT_TRUE(output.made()) << name;
        QProcess process;
        process.setStandardOutputFile(folder.path("uscita"));
        process.setProcessEnvironment(programEnvironment());
        process.start(folder.path("renditor"), {"-o", "-", "bonds.txt", "XML"});
        // The log is written out before the copy, the temporary file
        // unlinked as it begins.
        ASSERT_TRUE(waitUntil([&] {
            return log("data/bonds.txt.xml.log").contains(u" - File XML di appoggio generato"_qs) &&
                   temporarySize("data/bonds.txt.xml") < 0;
        })) << name;
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60'000)) << name;
        EXPECT_TRUE(endedBy(process, signal)) << name;
        if (signal != SIGKILL) {
            EXPECT_TRUE(
                log("data/bonds.txt.xml.log")
                    .endsWith(u" - ERRORE: procedura interrotta dal segnale SIGTERM\r\n"_qs))
                << name;
        }
        EXPECT_TRUE(onlyResultsAndLogs()) << name;
        EXPECT_FALSE(folder.exists("data/bonds.txt.xml")) << name;
    }
}

// Ctrl+C on a shell loop of runs: the run ends by SIGINT, so that the shell
// stops the loop rather than start the next run. The shell and the run are
// one process group, as on a terminal, and the signal goes to the group while
// the first run waits at its input, a FIFO.
TEST_F(ProcessRunTest, CtrlCStopsAShellLoop) {
    FifoFeed input(folder.path("tubo.txt"));
    ASSERT_TRUE(input.made());
    QProcess shell;
    shell.setChildProcessModifier([] {
        ::setpgid(0, 0);
        std::signal(SIGINT, SIG_DFL);
    });
    shell.setWorkingDirectory(folder.path());
    shell.setProcessEnvironment(programEnvironment());
    shell.start(u"bash"_qs,
                {u"-c"_qs, u"for f in a b c; do ./renditor -q tubo.txt XML; echo \"stato $?\"; "
                           u"done; echo fine"_qs});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(input.waitForReader());
    ::kill(-pid_t(shell.processId()), SIGINT);
    const bool ended = shell.waitForFinished(60'000);
    if (!ended)
        ::kill(-pid_t(shell.processId()), SIGKILL);
    ASSERT_TRUE(ended) << "il ciclo è andato avanti";
    EXPECT_TRUE(endedBy(shell, SIGINT)) << shell.readAllStandardOutput().data();
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray());
    EXPECT_TRUE(log("data/tubo.txt.xml.log")
                    .endsWith(u" - ERRORE: procedura interrotta dal segnale SIGINT\r\n"_qs));
}

// What a user meets at the edges, each through the program as a shell runs
// it: its status, what it says, its log and its result.
TEST_F(ProcessRunTest, StatusesAndTheEdgesOfARun) {
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray settings; // renditor.ini; empty: none
        QStringList arguments;
        int status;
        QStringList said, logged, inResult, notInResult;
    };
    const Case cases[] = {
        // A format that does not exist is a usage error, which names the
        // formats there are: XML, then the stylesheets of xslt/ by name.
        {"a format that does not exist",
         Line,
         {},
         {"bonds.txt", "PDF"},
         2,
         {u"renditor: ERRORE: non esiste il foglio di stile per creare il file nel formato "
          u"richiesto (PDF.xslt in "_qs +
              folder.path("xslt") + u"; formati disponibili: XML, CSV, HTML)\n"_qs,
          u"\nPer l'aiuto completo: renditor --help\n"_qs},
         {u" - ERRORE: non esiste il foglio di stile per creare il file nel formato richiesto\r\n"_qs},
         {},
         {}},
        // The bond holds a whole nominal: what it was calculated on is shown
        // and summed, and the log says that it was rounded.
        {"a nominal with a fraction",
         "BTP;IT0001;01/03/2004;97;4;2;24/07/2006;98.5;10000.5;01/03/2009;100\n",
         {},
         {"--portafoglio", "bonds.txt", "XML"},
         0,
         {},
         {u" - Elaboro riga -> 1\r\n"_qs, u" - ATTENZIONE: valore nominale 10000,5 arrotondato a "
                                          u"10000\r\n"_qs},
         {u"<Valorenominale>10000</Valorenominale>"_qs,
          u"<ValoreNominale>10000</ValoreNominale>"_qs},
         {u"10000,5"_qs}},
        // The bound counts the line's own bytes, whatever its line end.
        {"a line of exactly the bound, with CR LF",
         QByteArray(64 * 1024, 'z') + "\r\n" + Line,
         {},
         {"bonds.txt", "XML"},
         0,
         {u"1 riga scartata su 2"_qs},
         {u" - ERRORE:Numero di parametri non corretto\r\n"_qs},
         {u"<bond>"_qs},
         {}},
        // Cut to the 254 characters read, the value would be 0 %.
        {"a settings value longer than is read",
         Line,
         "[GLOBALI]\nAliquotaTassazione=" + QByteArray(5000, '0') + "26\n",
         {"bonds.txt", "XML"},
         1,
         {u"aliquota fiscale non valida nel file delle impostazioni: 00000000000000000000…"_qs},
         {u" - ERRORE: aliquota fiscale non valida nel file delle impostazioni: "_qs},
         {},
         {}},
        // Bought a day before its redemption far below par: a gross yield of
        // about 3.8E+33, which no longer sinks the portfolio beside it.
        {"a bond of an extreme yield beside an ordinary one",
         "Ultimo giorno;IT0000005793;06/08/2023;0,00;5,03;1;03/03/2024;79,963;59000;04/03/2024;"
         "100\n" +
             Line,
         {},
         {"--portafoglio", "bonds.txt", "XML"},
         0,
         {},
         {u" - Portafoglio di 2 titoli aggiunto\r\n"_qs},
         {u"<YieldToMaturityLordo>3,80328976208709E+33</YieldToMaturityLordo>"_qs,
          u"<portafoglio>\r\n<Titoli>2</Titoli>"_qs},
         {}},
        // A portfolio asked for that cannot be given: the bonds are there,
        // and the status says the portfolio is not.
        {"a portfolio beyond the range of its sums",
         "Enorme;X;01/01/2020;0;0;1;01/01/2021;1000000000000000;2000000000;01/01/2022;100\n" + Line,
         {},
         {"--portafoglio", "bonds.txt", "XML"},
         4,
         {u"ATTENZIONE: portafoglio non calcolato"_qs},
         {u" - ATTENZIONE: portafoglio non calcolato"_qs},
         {u"<DescrizioneTitolo>Enorme</DescrizioneTitolo>"_qs},
         {u"<portafoglio>"_qs}},
        {"rejected lines with --strict",
         Line + "riga sbagliata\n",
         {},
         {"--strict", "bonds.txt", "XML"},
         3,
         {u"1 riga scartata su 2"_qs},
         {},
         {u"<bond>"_qs},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("bonds.txt", c.input);
        if (c.settings.isEmpty())
            QFile::remove(folder.path("renditor.ini"));
        else
            folder.write("renditor.ini", c.settings);
        const QString result = u"data/bonds.txt."_qs + c.arguments.last().toLower();
        QFile::remove(folder.path(result));
        auto process = start(c.arguments);
        ASSERT_TRUE(process->waitForFinished(60'000));
        EXPECT_EQ(shellStatus(*process), c.status);
        const QString said = QString::fromLocal8Bit(process->readAllStandardError());
        for (const QString& text : c.said)
            EXPECT_TRUE(said.contains(text)) << said.toStdString();
        const QString logged = log(result + u".log"_qs);
        for (const QString& text : c.logged)
            EXPECT_TRUE(logged.contains(text)) << logged.toStdString();
        const QString written = QString::fromUtf8(folder.read(result));
        for (const QString& text : c.inResult)
            EXPECT_TRUE(written.contains(text)) << text.toStdString();
        for (const QString& text : c.notInResult)
            EXPECT_FALSE(written.contains(text)) << text.toStdString();
    }
}

// On a terminal the progress line is followed by the conversion's own, so a
// long conversion does not look like a run stuck at 100 %.
TEST_F(ProcessRunTest, TheTerminalSaysWhenTheConversionRuns) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    QProcess process;
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    process.setProcessEnvironment(programEnvironment());
    process.start(folder.path("renditor"), {"bonds.txt", "HTML"});
    ASSERT_TRUE(process.waitForFinished(60'000));
    ::close(slave);
    EXPECT_EQ(process.exitCode(), 0);
    QByteArray shown;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(master);
    EXPECT_TRUE(shown.contains("Righe elaborate: 2 (100%)")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Conversione nel formato HTML in corso... fatto"))
        << shown.toStdString();
}

} // namespace
