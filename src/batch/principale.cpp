/*
 * Starts the program either as a window or as one batch run, and carries the batch run from
 * command line to result file. Main hands a blank command line to the window entry and anything
 * else to runBatch, which takes out the thread option, answers help and version, and passes the
 * rest to BatchRun. There the input is read line by line, worker processors turn each line into an
 * XML element or a list of errors, and a writer stores elements and log entries in line order. The
 * finished XML is then kept as the result or turned into the requested format by a stylesheet.
 * Problems met before the log is open go to stderr, later ones mostly to the log.
 */
#include "principale.h"

#include "batch/BatchLog.h"
#include "batch/LinePipeline.h"
#include "batch/MessageProcessor.h"
#include "batch/XSTLTrasform.h"
#include "common/Version.h"
#include "platform/FileWriting.h"
#include "platform/LocaleText.h"
#include "platform/ProgramFolder.h"
#include "platform/TextEncoding.h"
#include "settings/FileINI.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace renditor::principale {

namespace {

const char* const Usage =
    "Uso: renditor [-j N] FILE_DI_INPUT FORMATO [UPDATE]\n"
    "\n"
    "  FILE_DI_INPUT  file di testo con un titolo per riga, undici campi separati da \";\"\n"
    "  FORMATO        XML, oppure il nome di un foglio di stile FORMATO.xslt\n"
    "                 (per esempio HTML o CSV)\n"
    "  UPDATE         aggiorna i prezzi di acquisto dal servizio di quotazioni\n"
    "  -j, --jobs N   calcola le righe su N thread (predefinito: i core disponibili;\n"
    "                 1: un solo thread; con UPDATE al più 4 ricerche alla volta)\n"
    "\n"
    "Risultato e registro vanno nella cartella dei dati.\n"
    "Senza argomenti si apre la finestra principale.\n"
    "\n";

void printUsage(std::FILE* stream) {
    std::fputs(Usage, stream);
    std::fputs(pathsDescription().toLocal8Bit().constData(), stream);
}

// For problems the log cannot record: a command line not understood, a data folder or log that
// cannot be created, a log that does not close properly.
void complain(const QString& message) {
    std::fprintf(stderr, "renditor: %s\n", message.toLocal8Bit().constData());
}

// The format names a stylesheet beside the program; it must not lead anywhere else.
bool isFormatName(const QString& format) {
    if (format.isEmpty() || format.contains(u'/') || format.contains(u'\\') ||
        format.contains(QStringLiteral("..")))
        return false;
    // Control characters, a line break for instance, would otherwise end up in file names.
    for (QChar ch : format)
        if (ch.category() == QChar::Other_Control)
            return false;
    return true;
}

// One self-updating line on a terminal; nothing when stderr is a file or a pipe.
class Progress {
public:
    explicit Progress(qint64 total) : m_total(total), m_enabled(isatty(STDERR_FILENO)) {
        m_clock.start();
    }
    // Redraws at most once every 200 ms unless forced, so a fast run does not spend its time on
    // the terminal.
    void update(qint64 lines, qint64 position, bool force = false) {
        if (!m_enabled || (!force && m_clock.elapsed() < 200))
            return;
        m_clock.restart();
        // An empty input has a total of 0 and counts as 100 %, which also avoids dividing by zero;
        // otherwise position 50 of 200 gives 25.
        const int percent = m_total > 0 ? int(position * 100 / m_total) : 100;
        std::fprintf(stderr, "\rRighe elaborate: %lld (%d%%)", static_cast<long long>(lines),
                     percent);
        m_shown = true;
    }
    // Forces the last state out whatever the clock says, then ends the line so that later output
    // starts on a fresh one. The line break is left out when nothing was drawn.
    void finish(qint64 lines, qint64 position) {
        update(lines, position, true);
        if (m_shown)
            std::fputc('\n', stderr);
    }

private:
    qint64 m_total;
    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

// Quote lookups in flight at most, so that the quote service is not flooded.
constexpr int MaxLookupThreads = 4;

// One line once worked out: what the ordered writer logs and writes. Reused
// from run to run of the pipeline, so that its buffers keep their capacity.
struct ProcessedLine {
    qint64 number = 0;
    QStringList errors;  // empty: a good line
    std::string element; // a good line's <bond> element, UTF-8
    std::optional<QString> notice;
};

// One batch run from start to exit status. It expects at least two arguments, the input file and
// the format, which runBatch checks before building it.
class BatchRun {
public:
    BatchRun(const QStringList& arguments, int jobs) : m_arguments(arguments), m_jobs(jobs) {}
    int run();

private:
    // Ends a run that cannot go on: the reason becomes the log's last entry and the returned 1 is
    // the exit status, so callers write "return fail(...)". The log must already be open.
    int fail(const QString& message) {
        m_log.WriteLog(message);
        m_log.close();
        return 1;
    }

    void logLine(const ProcessedLine& line);

    QStringList m_arguments;
    int m_jobs; // 0: the available cores
    BatchLog m_log;
    std::string m_message; // the per-line log messages, built as bytes
};

void BatchRun::logLine(const ProcessedLine& line) {
    // 24 characters hold any 64-bit number, which needs 20 at most with its sign; to_chars adds no
    // terminator, so the view's length comes from the end pointer it returns.
    char digits[24];
    const std::string_view n(digits,
                             std::to_chars(digits, digits + sizeof digits, line.number).ptr);
    m_message.assign("Elaboro riga -> ").append(n);
    m_log.WriteLogBytes(m_message);
    if (line.errors.isEmpty()) {
        m_message.assign("Riga -> ").append(n).append(" elaborata correttamente");
        m_log.WriteLogBytes(m_message);
    } else {
        for (const QString& message : line.errors)
            m_log.WriteLog(QStringLiteral("ERRORE:") + message);
    }
    m_message.assign("Elaborato riga ->").append(n);
    m_log.WriteLogBytes(m_message);
    // Comes after the line's own entries, so the log shows at which line the quote service was
    // given up.
    if (line.notice)
        m_log.WriteLog(*line.notice);
}

int BatchRun::run() {
    const QString& inputArgument = m_arguments[0];
    const QString& format = m_arguments[1];
    const QString inputPath = renditor::inputPath(inputArgument);
    // Only the file's name is kept, since results go to the data folder: "dir/titoli.txt" with
    // HTML gives "titoli.txt.html" and the log "titoli.txt.html.log". Without a slash lastIndexOf
    // returns -1 and the whole argument is taken.
    const QString base = inputArgument.mid(inputArgument.lastIndexOf(u'/') + 1);
    const QString dataFolder = renditor::dataFolder() + u'/';
    const bool formatAccepted = isFormatName(format);
    const QString outputPath = dataFolder + base + u'.' + format.toLower();
    const QString xmlPath = dataFolder + base + QStringLiteral(".xml");
    // A rejected format must not become part of a path, so its log is named after the input alone.
    // This lets the log be opened first and the rejection be written in it.
    const QString logPath = formatAccepted ? outputPath + QStringLiteral(".log")
                                           : dataFolder + base + QStringLiteral(".log");

    if (!QDir().mkpath(dataFolder)) {
        complain(QStringLiteral("impossibile creare la cartella dei dati %1").arg(dataFolder));
        return 1;
    }
    if (!m_log.open(logPath)) {
        complain(QStringLiteral("impossibile creare il file di log %1: %2")
                     .arg(logPath, m_log.errorString()));
        return 1;
    }
    m_log.WriteLog(QStringLiteral("Avviata procedura batch"));
    m_log.WriteLog(QStringLiteral("File di input -> ") + inputPath);
    m_log.WriteLog(QStringLiteral("Formato di output -> ") + format);
    if (!formatAccepted)
        return fail(QStringLiteral("ERRORE: formato di output non valido"));
    if (!QFileInfo::exists(inputPath))
        return fail(QStringLiteral("Errore: File di input non esistente"));
    m_log.WriteLog(QStringLiteral("File di input esistente"));

    // Letter case and surrounding blanks do not count, so " update" works too; any other third
    // argument leaves the lookups off.
    const bool updatedata =
        m_arguments.size() >= 3 && m_arguments[2].toUpper().trimmed() == u"UPDATE";
    if (updatedata) {
        m_log.WriteLog(QStringLiteral("Funzione di ricerca prezzi on-line attivata"));
        if (const auto failure = FileINI::unreadable())
            m_log.WriteLog(
                QStringLiteral("ATTENZIONE: impossibile leggere il file ") + failure->path +
                QStringLiteral(" (") + failure->reason +
                QStringLiteral("); si usa l'indirizzo predefinito del servizio di quotazioni"));
    }

    QFile input(inputPath);
    if (QFileInfo(inputPath).isDir())
        return fail(QStringLiteral("ERRORE: impossibile aprire il file di input: è una cartella"));
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("ERRORE: impossibile aprire il file di input: ") +
                    input.errorString());
    m_log.WriteLog(QStringLiteral("File di input aperto"));

    QFile xml(xmlPath);
    // Truncate empties a file left by an earlier run under the same name; Unbuffered because the
    // blocks are already gathered in memory below.
    if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("ERRORE: impossibile creare il file XML di appoggio: ") +
                    xml.errorString());
    m_log.WriteLog(QStringLiteral("File XML di appoggio aperto"));

    // Written in large blocks, each checked: a full disk must not pass unseen.
    QByteArray pending;
    // Stays false after the first failed block: later blocks are then dropped, not written behind
    // a gap, and the outcome is examined once the run is over.
    bool written = true;
    // Adds one piece and its line break to the block, which goes to disk at 262,144 bytes or more.
    // The final call must pass `last`, or the remainder would stay in memory.
    auto writeXml = [&](QByteArrayView bytes, bool last = false) {
        pending += bytes;
        pending += "\r\n";
        if (pending.size() >= 256 * 1024 || last) {
            written = written && writeFully(xml, pending);
            pending.resize(0); // keeps the capacity for the next block
        }
    };

    // Works out no lines itself: it supplies the header, the tail and the settings and time-out
    // count that the workers follow.
    MessageProcessor processor;
    writeXml(processor.XMLHeader().toUtf8());
    m_log.WriteLog(QStringLiteral("Scritta intestazione XML"));

    // Lines are worked out on the workers, each with a processor of its own
    // that follows the run's, and logged and written here in line order. A
    // wide counter: the numbering stays right beyond 32,767 lines.
    int threads = m_jobs > 0 ? m_jobs : availableCores();
    // With lookups on, -j 8 is brought down to 4 while -j 2 stays 2.
    if (updatedata)
        threads = std::min(threads, MaxLookupThreads);
    LinePipeline<ProcessedLine> pipeline(threads, [&] {
        // MessageProcessor cannot be copied; shared ownership lets the closure that holds it be
        // copied all the same.
        auto worker = std::make_shared<MessageProcessor>();
        worker->followRun(processor);
        return
            [worker, updatedata](std::string_view bytes, std::int64_t number, ProcessedLine& line) {
                worker->createXMLMessage(
                    decodeText(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))),
                    updatedata);
                line.number = number;
                line.errors = worker->errCol;
                // A rejected line leaves `element` untouched, so a reused object may still hold an
                // earlier line's XML. Readers must look at `errors` first.
                if (line.errors.isEmpty())
                    line.element.assign(worker->XMLbytes());
                line.notice = worker->takeQuoteNotice();
            };
    });
    qint64 lines = 0;
    Progress progress(input.size());
    QByteArray bytes;
    pipeline.run(
        [&](std::string& line) {
            if (input.atEnd())
                return false;
            bytes = input.readLine();
            // The line feed goes first, so that the carriage return of a Windows line ending is
            // then the last byte: "abc\r\n" becomes "abc". A last line without a line break passes
            // unchanged, and an empty line is still handed on and numbered.
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            line.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            return true;
        },
        [&](const ProcessedLine& line) {
            lines = line.number;
            // Rejected lines appear in the log only; the XML gets no element for them.
            if (line.errors.isEmpty())
                writeXml(QByteArrayView(line.element.data(),
                                        static_cast<qsizetype>(line.element.size())));
            logLine(line);
            progress.update(lines, input.pos());
            return true;
        },
        // A lookup on a worker may need this thread's events: a quote server
        // of the same process, in the tests.
        updatedata && threads > 1 ? std::function<void()>([] { QCoreApplication::processEvents(); })
                                  : std::function<void()>());
    progress.finish(lines, input.pos());

    writeXml(processor.XMLTail().toUtf8(), /*last=*/true);
    m_log.WriteLog(QStringLiteral("File XML di appoggio generato"));
    // Taken before close(), which resets the file's error text.
    const QString xmlError = xml.errorString();
    xml.close();
    if (!written) {
        // An incomplete XML file must not be mistaken for a result, nor reach the stylesheet.
        QFile::remove(xmlPath);
        return fail(QStringLiteral("ERRORE: scrittura del file XML di appoggio non riuscita: ") +
                    xmlError);
    }

    int status = 0;
    const QString stylesheet = stylesheetPath(format);
    // In this format the XML file just written is itself the result, so there is nothing to
    // convert.
    if (format == u"XML") {
        m_log.WriteLog(QStringLiteral("File nel formato XML generato correttamente"));
        m_log.WriteLog(QStringLiteral("Nome file generato -> ") + outputPath);
    } else if (!stylesheet.isEmpty()) {
        // One decimal separator for the whole page, the one the numbers were written with.
        const QList<StylesheetParameter> parameters = {
            {QStringLiteral("separatore-decimale"), DecimalSeparator()}};
        if (const auto error = transformXML(xmlPath, stylesheet, outputPath, parameters)) {
            m_log.WriteLog(QStringLiteral("ERRORE: conversione nel formato ") + format +
                           QStringLiteral(" non riuscita: ") + *error);
            status = 1;
        } else {
            m_log.WriteLog(QStringLiteral("File nel formato ") + format +
                           QStringLiteral(" generato correttamente"));
            m_log.WriteLog(QStringLiteral("Nome file generato -> ") + outputPath);
        }
    } else {
        m_log.WriteLog(QStringLiteral(
            "ERRORE: non esiste il foglio di stile per creare il file nel formato richiesto"));
        status = 1;
    }
    m_log.WriteLog(QStringLiteral("Procedura terminata"));
    // The XML file was only a step towards the other formats and goes even when the conversion
    // failed. For XML both paths are the same and the file stays.
    if (xmlPath != outputPath)
        QFile::remove(xmlPath);
    input.close();
    // A log that could not be written completely makes the run fail, and only stderr is left to
    // say so.
    if (!m_log.close()) {
        complain(QStringLiteral("scrittura del file di log %1 non riuscita").arg(logPath));
        return 1;
    }
    return status;
}

// True without arguments and when each one is empty or made of spaces and tabs; a single other
// character selects the batch.
bool isWindowMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* p = argv[i]; *p; ++p)
            if (*p != ' ' && *p != '\t')
                return false;
    return true;
}

} // namespace

namespace {

// Takes "-j N", "-jN", "--jobs N" and "--jobs=N" out of the arguments: the
// threads a run uses, 0 when not given; nothing, with `problem`, when wrong.
std::optional<int> takeJobs(QStringList& arguments, QString& problem) {
    int jobs = 0;
    // The index moves on only past arguments that are kept: removing an option brings the next
    // argument to the same position. When the option is repeated the last value wins, so "-j 2
    // in.txt HTML -j4" gives 4 and leaves "in.txt" and "HTML".
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& argument = arguments[i];
        QString value;
        qsizetype taken = 1;
        if (argument == u"-j" || argument == u"--jobs") {
            if (i + 1 == arguments.size()) {
                problem = QStringLiteral("manca il numero di thread dopo %1").arg(argument);
                return std::nullopt;
            }
            // The next argument is taken as the value whatever it looks like, so "-j HTML" is
            // refused as a bad number.
            value = arguments[i + 1];
            taken = 2;
        } else if (argument.startsWith(u"--jobs=")) {
            value = argument.mid(7);
        } else if (argument.startsWith(u"-j") && argument.size() > 2) {
            value = argument.mid(2);
        } else {
            ++i;
            continue;
        }
        bool number = false;
        jobs = value.toInt(&number);
        // Since 0 is refused here, a returned 0 can only mean that the option was not given. Text
        // that is no number or overflows an int clears `number`.
        if (!number || jobs < 1 || jobs > 1024) {
            problem = QStringLiteral("numero di thread non valido: %1 (da 1 a 1024)").arg(value);
            return std::nullopt;
        }
        // `argument` refers into the list and must not be used after this removal.
        arguments.remove(i, taken);
    }
    return jobs;
}

} // namespace

int runBatch(const QStringList& givenArguments) {
    QStringList arguments = givenArguments;
    QString problem;
    // Done first, so that the checks below find the input file or "--help" in first place even
    // after "-j 4". A wrong thread count therefore wins over a request for help.
    const std::optional<int> jobs = takeJobs(arguments, problem);
    if (!jobs) {
        complain(problem);
        printUsage(stderr);
        return 2;
    }
    if (!arguments.isEmpty() && (arguments[0] == u"-h" || arguments[0] == u"--help")) {
        printUsage(stdout);
        return 0;
    }
    if (!arguments.isEmpty() && arguments[0] == u"--version") {
        std::printf("renditor %d.%d.%d\n%s", VersionMajor, VersionMinor, VersionRevision,
                    pathsDescription().toLocal8Bit().constData());
        return 0;
    }
    if (arguments.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    return BatchRun(arguments, *jobs).run();
}

int Main(int argc, char** argv, WindowEntry openWindow) {
    // Decided before an application object is made here, because a process can hold only one at a
    // time; openWindow receives the command line as it came.
    if (isWindowMode(argc, argv))
        return openWindow(argc, argv);
    QCoreApplication application(argc, argv);
    // The first argument is the program's own name, which runBatch does not expect.
    return runBatch(QCoreApplication::arguments().mid(1));
}

} // namespace renditor::principale
