#include "BatchRun.h"

#include "batch/line/MessageProcessor.h"
#include "batch/quotes/QuoteNetwork.h"
#include "batch/run/BatchLog.h"
#include "batch/run/CommandLine.h"
#include "batch/run/LineReader.h"
#include "batch/run/OutputBlock.h"
#include "batch/run/OutputTarget.h"
#include "batch/run/PortafoglioMerge.h"
#include "batch/run/RunInterruption.h"
#include "batch/run/RunPipeline.h"
#include "batch/run/StylesheetStep.h"
#include "batch/run/TerminalProgress.h"
#include "batch/run/principale.h"
#include "batch/stylesheet/XSTLTrasform.h"
#include "batch/xml/PortafoglioElement.h"
#include "batch/xml/XmlFileSink.h"
#include "engine/Portafoglio.h"
#include "engine/numerics/DiscountPowers.h"
#include "platform/FileWriting.h"
#include "platform/LocaleText.h"
#include "platform/PendingFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationSignals.h"
#include "settings/FileINI.h"
#include "settings/IndexData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace renditor::principale {

namespace {

// `bytes` and a line end on standard output, written out now; the error number
// when they cannot be (EPIPE: a closed pipe; ENOSPC: a full device), else 0.
int printLine(const QByteArray& bytes) {
    if (std::fflush(stdout) != 0)
        return errno;
    const QByteArray line = bytes + '\n';
    return writeAll(STDOUT_FILENO, line.constData(), std::size_t(line.size()));
}

// The format names a stylesheet beside the program; it must not lead anywhere else.
bool isFormatName(const QString& format) {
    if (format.isEmpty() || format.contains(u'/') || format.contains(u'\\') ||
        format.contains(QStringLiteral("..")))
        return false;
    for (QChar ch : format)
        if (ch.category() == QChar::Other_Control)
            return false;
    return true;
}

// A leak checker would take memory left to the exit for a leak.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LeakChecked = true;
#else
constexpr bool LeakChecked = false;
#endif
#else
constexpr bool LeakChecked = false;
#endif

// The lines of the index file that the terminal lists at most as not used;
// the log lists every one.
constexpr qsizetype MaxIndexProblemsShown = 10;

// Quote lookups in flight at most, so that the quote service is not flooded.
constexpr int MaxLookupThreads = 4;

std::string_view digitsOf(qint64 number, char (&digits)[24]) {
    return {digits, std::to_chars(digits, digits + sizeof digits, number).ptr};
}

// One line into its run's block, on the worker that took the run: its element
// after the block's others, its log lines after theirs, each stamped with the
// moment it was worked out.
class LineWork {
public:
    LineWork(MessageProcessor& processor, bool update)
        : m_processor(processor), m_update(update),
          m_tooLong(QStringLiteral("ERRORE:Riga troppo lunga: oltre %1 byte")
                        .arg(LineReader::MaxLineBytes)
                        .toLocal8Bit()
                        .toStdString()) {}

    void operator()(std::string_view bytes, qint64 number, OutputBlock& block) {
        char digits[24];
        const std::string_view n = digitsOf(number, digits);
        const std::string_view now = m_stamp.now();
        std::string& log = block.log;
        block.lastNumber = number;
        BatchLog::appendLine(log, now, {"Elaboro riga -> ", n});
        if (bytes == LineReader::TooLong) {
            ++block.rejected;
            BatchLog::appendLine(log, now, {m_tooLong});
        } else {
            m_processor.createXMLMessageFromFile(bytes, m_update);
            if (m_processor.errCol.isEmpty()) {
                for (const QString& warning : m_processor.warnings)
                    BatchLog::appendLine(log, now, {localBytes(warning)});
                const std::size_t logBefore = log.size();
                block.xml += m_processor.XMLbytes();
                block.elements.push_back({block.xml.size(), number, logBefore});
                block.xml += "\r\n";
                BatchLog::appendLine(log, now, {"Riga -> ", n, " elaborata correttamente"});
            } else {
                ++block.rejected;
                for (const QString& message : m_processor.errCol)
                    BatchLog::appendLine(log, now, {"ERRORE:", localBytes(message)});
            }
        }
        BatchLog::appendLine(log, now, {"Elaborato riga ->", n});
        if (std::optional<QString> notice = m_processor.takeQuoteNotice()) {
            BatchLog::appendLine(log, now, {localBytes(*notice)});
            block.notices.push_back(std::move(*notice));
        }
    }

private:
    // In the log's encoding, as BatchLog::WriteLog writes a message.
    std::string_view localBytes(const QString& text) {
        m_bytes = text.toLocal8Bit();
        return {m_bytes.constData(), std::size_t(m_bytes.size())};
    }

    MessageProcessor& m_processor;
    const bool m_update;
    const std::string m_tooLong;
    BatchLog::Stamp m_stamp;
    QByteArray m_bytes;
};

void printUsage(std::FILE* stream) {
    std::fputs(CommandLine::usage().toLocal8Bit().constData(), stream);
    std::fputs("\n", stream);
    std::fputs(pathsDescription().toLocal8Bit().constData(), stream);
}

// 0 when what was printed on standard output reached it; quietly
// ReaderGoneStatus when its reader went away; else 1 with the reason.
int outputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    if (errno == EPIPE)
        return ReaderGoneStatus;
    complain(QStringLiteral("scrittura sullo standard output non riuscita: ") +
             QString::fromLocal8Bit(std::strerror(errno)));
    return 1;
}

} // namespace

BatchRun::BatchRun(const CommandLine& command, bool processEnds)
    : m_command(command), m_leaveMemory(processEnds && !LeakChecked),
      m_threads(threadsFor(command)) {
    m_processor.setAliquotaFiscale(command.aliquota);
}

BatchRun::~BatchRun() {
    RunInterruption::setLog(nullptr);
}

int BatchRun::threadsFor(const CommandLine& command) {
    const int threads = command.jobs > 0 ? command.jobs : availableCores();
    return command.update ? std::min(threads, MaxLookupThreads) : threads;
}

bool BatchRun::usage(const QString& message, const QString& detail) {
    fail(message, detail);
    pointToHelp();
    m_failure = UsageStatus;
    return false;
}

bool BatchRun::readerGone() const {
    return streamed() && m_output->errorCode() == EPIPE;
}

int BatchRun::run() {
    try {
        try {
            return steps();
        } catch (const BatchLog::WriteFailure& failure) {
            complain(QStringLiteral("scrittura del file di log %1 non riuscita: %2")
                         .arg(m_logPath, QString::fromLocal8Bit(failure.what())));
            return 1;
        }
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

// Memory ran out, at any step: nothing here may allocate. The writer thread
// stops before the file it writes goes; the document is freed in place; the
// log and the terminal are written from fixed bytes.
int BatchRun::outOfMemory() noexcept {
    m_xml.reset();
    m_document.reset();
    if (m_output)
        m_output->discard();
    RunInterruption::setLog(nullptr);
    RunInterruption::setPhase(RunInterruption::Phase::Over); // the log's last word follows
    static constexpr char message[] = "ERRORE: memoria esaurita";
    m_log.closeWith(message);
    static constexpr char line[] = "\nrenditor: ERRORE: memoria esaurita\n";
    const bool afterProgress = TerminalProgress::closeLine();
    [[maybe_unused]] const int error = writeAll(STDERR_FILENO, afterProgress ? line : line + 1,
                                                sizeof line - (afterProgress ? 1 : 2));
    return 1;
}

// The run, in the order of its log.
int BatchRun::steps() {
    nameFiles();
    if (!checkOutputTarget())
        return UsageStatus;
    if (!openLog() || !checkFormat() || !readSettings() || !readImpostaBollo() ||
        !readInflazione() || !checkInput() || !chooseTaxRate() || !readIndici() || !openInput() ||
        !openIntermediate() || !openQuoteNetwork() || !processLines() || !addPortafoglio() ||
        !finishIntermediate())
        return m_failure;
    return finish(produceOutput());
}

void BatchRun::nameFiles() {
    const QString& argument = m_command.input;
    m_fromStandardInput = argument == u"-";
    m_toStandardOutput = m_command.output == u"-";
    const QString base = m_fromStandardInput ? QStringLiteral("stdin")
                                             : argument.mid(argument.lastIndexOf(u'/') + 1);
    m_inputPath =
        m_fromStandardInput ? QStringLiteral("standard input") : renditor::inputPath(argument);
    m_dataFolder = renditor::dataFolder() + u'/';
    if (!m_command.output.isEmpty() && !m_toStandardOutput && isStreamTarget(m_command.output))
        m_stream = QFileInfo(m_command.output).absoluteFilePath();
    const QString format = m_command.format;
    const QString named = m_dataFolder + base + u'.' + format.toLower();
    // A stream receives a copy of a complete result from beside the data
    // folder's, whose final name is never touched.
    m_outputPath = m_command.output.isEmpty() || streamed()
                       ? named
                       : QFileInfo(m_command.output).absoluteFilePath();
    m_logPath = isFormatName(format) ? named + QStringLiteral(".log")
                                     : m_dataFolder + base + QStringLiteral(".log");
    m_documentUrl = m_dataFolder + base + QStringLiteral(".xml");
}

// Before anything is written, the log included: a result named with -o
// that could only fail at the end, or would destroy a file of the run.
bool BatchRun::checkOutputTarget() {
    if (m_command.output.isEmpty() || m_toStandardOutput)
        return true;
    const QString stylesheet =
        isFormatName(m_command.format) && m_command.format.compare(u"XML", Qt::CaseInsensitive) != 0
            ? stylesheetPath(m_command.format)
            : QString();
    const QList<GuardedFile> guarded = {
        {m_fromStandardInput ? QStringLiteral("/proc/self/fd/0") : m_inputPath,
         QStringLiteral("il file di input")},
        {m_logPath, QStringLiteral("il registro della procedura")},
        {stylesheet, QStringLiteral("il foglio di stile")},
        {QStringLiteral("/proc/self/exe"), QStringLiteral("il programma")},
        {settingsFilePath(), QStringLiteral("il file delle impostazioni")},
    };
    const QString target = m_stream.isEmpty() ? m_outputPath : m_stream;
    if (const auto reason = refusedOutput(target, guarded)) {
        complain(QStringLiteral("ERRORE: impossibile scrivere il risultato in %1: %2")
                     .arg(target, *reason));
        return false;
    }
    return true;
}

bool BatchRun::openLog() {
    if (!QDir().mkpath(m_dataFolder)) {
        complain(QStringLiteral("impossibile creare la cartella dei dati %1").arg(m_dataFolder));
        return false;
    }
    // Known to the handler before the file is emptied, so that a signal from
    // then on leaves this run's lines and the reason.
    RunInterruption::setLog(&m_log);
    const bool opened = m_log.open(m_logPath, [this] {
        complain(QStringLiteral("un'altra esecuzione sullo stesso input e formato è in corso; "
                                "attendo che termini (%1)")
                     .arg(m_logPath));
    });
    if (!opened) {
        RunInterruption::setLog(nullptr);
        complain(QStringLiteral("impossibile creare il file di log %1: %2")
                     .arg(m_logPath, m_log.errorString()));
        return false;
    }
    RunInterruption::setLog(&m_log);
    m_log.WriteLog(QStringLiteral("Avviata procedura batch"));
    m_log.WriteLog(QStringLiteral("File di input -> ") + m_inputPath);
    m_log.WriteLog(QStringLiteral("Formato di output -> ") + m_command.format);
    if (!m_command.ignored.isNull()) {
        const QString message =
            QStringLiteral("ATTENZIONE: argomento ignorato: \"%1\"; solo UPDATE aggiorna i prezzi")
                .arg(m_command.ignored);
        m_log.WriteLog(message);
        complain(message);
    }
    return true;
}

// Before any line is read: a run that cannot produce its format does no work.
// A format that does not exist is a usage error, and the terminal lists the
// ones there are.
bool BatchRun::checkFormat() {
    const QString& format = m_command.format;
    const QString formats =
        QStringLiteral("; formati disponibili: ") +
        (QStringList{QStringLiteral("XML")} + stylesheetFormats()).join(QStringLiteral(", "));
    if (!isFormatName(format))
        return usage(QStringLiteral("ERRORE: formato di output non valido"),
                     u'"' + format + u'"' + formats);
    // In any letter case, as the stylesheets' names: xml and XML are one run,
    // with one result and one log.
    if (format.compare(u"XML", Qt::CaseInsensitive) == 0)
        return true;
    m_stylesheet = stylesheetPath(format);
    if (m_stylesheet.isEmpty())
        return usage(
            QStringLiteral(
                "ERRORE: non esiste il foglio di stile per creare il file nel formato richiesto"),
            QStringLiteral("%1.xslt in %2")
                    .arg(format, stylesheetFolders().join(QStringLiteral(", "))) +
                formats);
    return true;
}

// One reading of the settings file for the whole run, when the run takes a
// key from it: a file that cannot be read leaves each of those keys to its
// default, said once.
bool BatchRun::readSettings() {
    QStringList defaults;
    if (!m_command.aliquota)
        defaults << QStringLiteral("aliquota fiscale ") + numberText(12.5);
    if (!m_command.bollo)
        defaults << QStringLiteral("nessuna imposta di bollo");
    if (!m_command.inflazione)
        defaults << QStringLiteral("inflazione attesa ") +
                        numberText(DefaultAssumedInflation * 100) + QStringLiteral(" %");
    if (m_command.update)
        defaults << QStringLiteral("indirizzo predefinito del servizio di quotazioni");
    if (defaults.isEmpty())
        return true;
    m_settings.emplace();
    if (const auto& failure = m_settings->unreadable()) {
        const QString message = QStringLiteral("ATTENZIONE: impossibile leggere il file ") +
                                failure->path + QStringLiteral(" (") + failure->reason +
                                QStringLiteral("); si usano i valori predefiniti: ") +
                                defaults.join(QStringLiteral(", "));
        m_log.WriteLog(message);
        complain(message);
    }
    return true;
}

// A value the run would take from the settings file but cannot stops the run
// before its first line: a silent default would compute every result wrong.
bool BatchRun::badSetting(const QString& what, const SettingValue& value) {
    return stop(QStringLiteral("ERRORE: ") + what + QStringLiteral(": ") + value.text +
                    QStringLiteral(" (") + value.reason + u')',
                FileINI::path());
}

// The stamp duty of the command line or else of the settings file.
bool BatchRun::readImpostaBollo() {
    std::optional<double> percent = m_command.bollo;
    if (!percent) {
        const SettingValue value = m_settings->value(Settings::ImpostaBollo);
        if (value.state == SettingValue::State::Bad)
            return badSetting(QStringLiteral("imposta di bollo non valida nel file renditor.ini"),
                              value);
        percent = value.number;
    }
    m_processor.setImpostaBollo(percent);
    if (percent && *percent > 0)
        m_log.WriteLog(QStringLiteral("Imposta di bollo annua -> ") + numberText(*percent) +
                       QStringLiteral(" %"));
    return true;
}

// The inflation linked bonds are projected at: the command line's, or else
// the settings file's, or else DefaultAssumedInflation. Said in the log only
// when it is not that default, as the stamp duty is.
bool BatchRun::readInflazione() {
    std::optional<double> percent = m_command.inflazione;
    if (!percent) {
        const SettingValue value = m_settings->value(Settings::InflazioneAttesa);
        if (value.state == SettingValue::State::Bad)
            return badSetting(
                QStringLiteral("inflazione attesa non valida nel file delle impostazioni"), value);
        percent = value.number;
    }
    m_processor.setInflazioneAttesa(percent);
    if (percent)
        m_log.WriteLog(QStringLiteral("Inflazione attesa -> ") + numberText(*percent) +
                       QStringLiteral(" % annuo"));
    return true;
}

bool BatchRun::checkInput() {
    if (!m_fromStandardInput && !QFileInfo::exists(m_inputPath))
        return stop(QStringLiteral("Errore: File di input non esistente"), m_inputPath);
    m_log.WriteLog(QStringLiteral("File di input esistente"));
    if (m_command.update) {
        m_log.WriteLog(QStringLiteral("Funzione di ricerca prezzi on-line attivata"));
        // Cut, the address would lead every lookup astray.
        const SettingValue value = m_settings->value(Settings::Indirizzo);
        if (value.state == SettingValue::State::Bad)
            return badSetting(QStringLiteral("indirizzo del servizio di quotazioni non valido "
                                             "nel file delle impostazioni"),
                              value);
        if (value.state == SettingValue::State::Taken)
            m_processor.setQuoteAddress(value.text);
    }
    return true;
}

// A line's own rate first, then --aliquota, then the settings file's, then
// the standard 12.5 %.
bool BatchRun::chooseTaxRate() {
    if (m_command.aliquota)
        return true;
    const SettingValue value = m_settings->value(Settings::AliquotaTassazione);
    if (value.state == SettingValue::State::Bad)
        return badSetting(QStringLiteral("aliquota fiscale non valida nel file delle impostazioni"),
                          value);
    if (value.number) {
        m_processor.setAliquotaFiscale(value.number);
        m_log.WriteLog(QStringLiteral("Aliquota fiscale dal file delle impostazioni -> ") +
                       numberText(*value.number));
    }
    return true;
}

// One reading of the index file for the whole run, shared by every worker. A
// file that is not there is said only by the linked bonds that need it; one
// that cannot be read, and each line of it that is not used, on the terminal
// (the first few) and in the log (all), the rest of the file serving the run.
bool BatchRun::readIndici() {
    auto indici = std::make_shared<const IndexData>();
    if (indici->state() != IndexData::State::Missing)
        m_log.WriteLog(QStringLiteral("File degli indici -> ") + indici->path() +
                       QStringLiteral(": ") + indici->summary());
    const QStringList problems = indici->problems();
    for (qsizetype i = 0; i < problems.size(); ++i) {
        const QString message = QStringLiteral("ATTENZIONE: ") + problems[i];
        m_log.WriteLog(message);
        if (i < MaxIndexProblemsShown)
            complain(message);
    }
    if (problems.size() > MaxIndexProblemsShown)
        complain(QStringLiteral("ATTENZIONE: altre %1 righe del file degli indici non usate; "
                                "l'elenco completo è in %2")
                     .arg(problems.size() - MaxIndexProblemsShown)
                     .arg(m_logPath));
    m_processor.setIndici(std::move(indici));
    return true;
}

bool BatchRun::openInput() {
    if (!m_fromStandardInput && QFileInfo(m_inputPath).isDir())
        return stop(QStringLiteral("ERRORE: impossibile aprire il file di input: è una cartella"),
                    m_inputPath);
    if (!(m_fromStandardInput ? m_input.openStandardInput() : m_input.open(m_inputPath)))
        return stop(QStringLiteral("ERRORE: impossibile aprire il file di input: ") +
                        m_input.errorString(),
                    m_inputPath);
    m_log.WriteLog(QStringLiteral("File di input aperto"));
    return true;
}

// The batch XML file of an XML run is its result under a temporary name; a
// stylesheet run keeps the document in memory and opens its result's
// temporary file now, so that a result that cannot be written is known
// before the work.
bool BatchRun::openIntermediate() {
    m_output = std::make_unique<PendingFile>(m_outputPath);
    if (!m_output->open()) {
        if (m_stylesheet.isEmpty())
            return stop(QStringLiteral("ERRORE: impossibile creare il file XML di appoggio: ") +
                            m_output->errorString(),
                        m_outputPath);
        return stop(QStringLiteral("ERRORE: conversione nel formato %1 non riuscita: "
                                   "impossibile scrivere %2: %3")
                        .arg(m_command.format, m_outputPath, m_output->errorString()));
    }
    if (m_stylesheet.isEmpty()) {
        m_xml = std::make_unique<XmlFileSink>(*m_output, m_processor.XMLHeader().toUtf8());
        m_sink = m_xml.get();
    } else {
        QString reason;
        const StylesheetLibrary* const library = stylesheetLibrary(reason);
        if (!library)
            return stop(QStringLiteral("ERRORE: conversione nel formato %1 non riuscita: ")
                            .arg(m_command.format) +
                        reason);
        m_document = library->makeDocument(m_documentUrl);
        m_sink = m_document.get();
    }
    m_log.WriteLog(QStringLiteral("File XML di appoggio aperto"));
    m_log.WriteLog(QStringLiteral("Scritta intestazione XML"));
    return true;
}

// The lookups' library, before the first line: a lookup on a worker could
// not say that it is missing.
bool BatchRun::openQuoteNetwork() {
    QString reason;
    if (m_command.update && !quoteNetwork(reason))
        return stop(QStringLiteral("ERRORE: impossibile cercare le quotazioni: ") + reason);
    return true;
}

// Read line -> process -> deliver in line order: the lines are worked out on
// the workers in runs, each worker with a processor of its own that follows
// the run's, and each run's elements and log lines put together into a block
// there. An XML run's worker writes the block into the XML file itself, at
// the place the blocks before it leave; this thread gets the blocks in line
// order, writes their log lines and hands a stylesheet run's elements to its
// document. A wide counter: the numbering stays right beyond 32,767 lines.
bool BatchRun::processLines() {
    TerminalProgress progress(m_input.size(), m_command.quiet);
    const bool update = m_command.update;
    using Pipeline = RunPipeline<OutputBlock>;
    // An XML run's blocks go to the file from the workers, in line order.
    Pipeline::Store store;
    if (XmlFileSink* const xml = m_xml.get())
        store = [xml](OutputBlock& block) { block.stored = xml->writeBlock(block.xml); };
    Pipeline pipeline(
        m_threads,
        [this, update] {
            auto worker = std::make_shared<MessageProcessor>();
            worker->followRun(m_processor);
            Pipeline::Worker made{[worker, work = std::make_shared<LineWork>(*worker, update)](
                                      std::string_view bytes, std::int64_t number,
                                      OutputBlock& block) { (*work)(bytes, number, block); }};
            if (m_command.portafoglio) {
                // Each worker sums its own lines, and merges its sums with
                // the others' once it has no more.
                auto portafoglio =
                    std::make_shared<std::unique_ptr<Portafoglio>>(std::make_unique<Portafoglio>());
                worker->setPortafoglio(portafoglio->get());
                made.done = [this, worker, portafoglio] {
                    worker->setPortafoglio(nullptr);
                    m_portafogli.add(std::move(*portafoglio));
                };
            }
            return made;
        },
        std::move(store));
    const bool delivered = pipeline.run(
        [this](std::string& line) { return m_input.next(line); },
        [&](OutputBlock& block) {
            if (!deliver(block))
                return false;
            progress.update(m_lines, m_input.position());
            return true;
        },
        // A lookup on a worker may need this thread's events: a quote server
        // of the same process, in the tests.
        update && m_threads > 1 ? std::function<void()>([] { QCoreApplication::processEvents(); })
                                : std::function<void()>());
    if (!delivered)
        return false;
    progress.finish(m_lines, m_input.position());
    if (!m_input.errorString().isEmpty())
        return stop(QStringLiteral("ERRORE: impossibile leggere il file di input: ") +
                        m_input.errorString(),
                    m_inputPath);
    return true;
}

bool BatchRun::deliver(OutputBlock& block) {
    if (m_xml && !block.stored)
        return stop(QStringLiteral("ERRORE: scrittura del file XML di appoggio non riuscita: ") +
                        m_output->errorString(),
                    m_outputPath);
    if (m_document) {
        for (std::size_t i = 0; i < block.elements.size(); ++i) {
            const OutputBlock::Element& element = block.elements[i];
            const std::size_t start = block.elementStart(i);
            if (!m_document->add(
                    QByteArrayView(block.xml.data() + start, qsizetype(element.end - start)))) {
                m_log.WriteLines(std::string_view(block.log).substr(0, element.logBefore));
                return stop(QStringLiteral("ERRORE: conversione nel formato %1 non riuscita: "
                                           "elemento XML della riga %2 non valido")
                                .arg(m_command.format, QString::number(element.number)));
            }
        }
    }
    m_log.WriteLines(block.log);
    m_lines = block.lastNumber;
    m_rejected += block.rejected;
    for (const QString& notice : block.notices)
        complain(notice);
    return true;
}

// After the last bond, the workers' sums merged as they finished: exact, they
// give in any order what one thread gives.
bool BatchRun::addPortafoglio() {
    if (!m_command.portafoglio)
        return true;
    const std::unique_ptr<Portafoglio> merged = m_portafogli.take();
    Portafoglio& portafoglio = *merged;
    portafoglio.Calculate();
    // The bonds' results stand without it; the exit status says it is missing.
    if (portafoglio.FuoriScala()) {
        const QString message = QStringLiteral(
            "ATTENZIONE: portafoglio non calcolato: un importo supera 4,6E+18 o i totali 3,8E+22");
        m_log.WriteLog(message);
        complain(message);
        m_portafoglioMissing = true;
        return true;
    }
    const std::string element = portafoglioElement(portafoglio);
    if (!m_sink->add(QByteArrayView(element.data(), static_cast<qsizetype>(element.size())))) {
        if (m_xml)
            return stop(
                QStringLiteral("ERRORE: scrittura del file XML di appoggio non riuscita: ") +
                    m_output->errorString(),
                m_outputPath);
        return stop(QStringLiteral("ERRORE: conversione nel formato %1 non riuscita: "
                                   "elemento XML del portafoglio non valido")
                        .arg(m_command.format));
    }
    m_log.WriteLog(QStringLiteral("Portafoglio di %1 titoli aggiunto").arg(portafoglio.Titoli()));
    return true;
}

bool BatchRun::finishIntermediate() {
    const bool written = !m_xml || m_xml->finish(m_processor.XMLTail().toUtf8());
    m_log.WriteLog(QStringLiteral("File XML di appoggio generato"));
    if (!written)
        return stop(QStringLiteral("ERRORE: scrittura del file XML di appoggio non riuscita: ") +
                        m_output->errorString(),
                    m_outputPath);
    return true;
}

// The result takes its final name only when complete; the log is written out
// first, so that a log that cannot be written leaves the earlier result.
bool BatchRun::produceOutput() {
    const QString& format = m_command.format;
    if (m_xml) {
        m_log.flush();
        if (!commitOutput()) {
            const QString message =
                QStringLiteral("ERRORE: ") +
                (streamed() ? commitFailure()
                            : QStringLiteral("scrittura del file XML di appoggio non riuscita: ") +
                                  commitFailure());
            m_log.WriteLog(message);
            m_readerGone = readerGone();
            if (!m_readerGone)
                complain(message + QStringLiteral(" (%1)").arg(resultName()));
            return false;
        }
        m_log.WriteLog(QStringLiteral("File nel formato XML generato correttamente"));
    } else {
        if (!convert())
            return false;
        m_log.WriteLog(QStringLiteral("File nel formato ") + format +
                       QStringLiteral(" generato correttamente"));
    }
    m_log.WriteLog(QStringLiteral("Nome file generato -> ") + resultName());
    return true;
}

bool BatchRun::convert() {
    // One decimal separator for the whole page, the one the numbers were written with.
    const QList<StylesheetParameter> parameters = {
        {QStringLiteral("separatore-decimale"), DecimalSeparator()}};
    // A large document takes a while, after the lines' progress has ended.
    const bool onTerminal = !m_command.quiet && isatty(STDERR_FILENO);
    if (onTerminal) {
        std::fprintf(stderr, "Conversione nel formato %s in corso...",
                     m_command.format.toLocal8Bit().constData());
        std::fflush(stderr);
        TerminalProgress::markLineOpen();
    }
    std::optional<QString> error =
        m_document->transform(m_stylesheet, *m_output, parameters, m_leaveMemory);
    if (onTerminal && TerminalProgress::closeLine()) {
        std::fputs(" fatto\n", stderr);
        std::fflush(stderr);
    }
    // A result that could not be written names where it was to go, not the
    // stylesheet, which did its part.
    bool writing = false;
    if (!error) {
        m_log.flush();
        writing = !commitOutput();
        if (writing)
            error = streamed() ? commitFailure()
                               : QStringLiteral("impossibile scrivere %1: %2")
                                     .arg(m_outputPath, commitFailure());
    }
    if (!error)
        return true;
    m_output->discard();
    const QString message = QStringLiteral("ERRORE: conversione nel formato ") + m_command.format +
                            QStringLiteral(" non riuscita: ") + *error;
    m_log.WriteLog(message);
    m_readerGone = writing && readerGone();
    if (!m_readerGone)
        complain(message + QStringLiteral(" (%1)").arg(writing ? resultName() : m_stylesheet));
    return false;
}

// The result in place, and the handler told so in one step: a file by its
// rename, with the signals held; a stream by a copy that a signal may
// interrupt as any other step, so that a reader that stalls never holds one off.
bool BatchRun::commitOutput() {
    if (!streamed()) {
        const TerminationSignals::Held held;
        const bool done = m_output->commit();
        if (done)
            RunInterruption::setPhase(RunInterruption::Phase::ResultInPlace);
        return done;
    }
    const bool done =
        m_toStandardOutput ? m_output->copyTo(STDOUT_FILENO) : m_output->copyTo(m_stream);
    if (done)
        RunInterruption::setPhase(RunInterruption::Phase::ResultInPlace);
    return done;
}

QString BatchRun::commitFailure() const {
    if (m_toStandardOutput)
        return QStringLiteral("scrittura sullo standard output non riuscita: ") +
               m_output->errorString();
    if (!m_stream.isEmpty())
        return QStringLiteral("scrittura su %1 non riuscita: %2")
            .arg(m_stream, m_output->errorString());
    return m_output->errorString();
}

int BatchRun::finish(bool produced) {
    // The path goes out before the log closes, so that a standard output that
    // cannot take it is in the log too: a caller that reads the path has none.
    // A stream gets no path: what it receives is the result itself.
    bool told = true;
    if (produced && !streamed()) {
        if (const int error = printLine(QFile::encodeName(m_outputPath))) {
            told = false;
            const QString message =
                QStringLiteral("ERRORE: scrittura sullo standard output non riuscita: ") +
                QString::fromLocal8Bit(std::strerror(error));
            m_log.WriteLog(message);
            m_readerGone = error == EPIPE;
            if (!m_readerGone)
                complain(message);
        }
    }
    {
        // The last word of the log and the end of what a signal may change,
        // in one step.
        const TerminationSignals::Held held;
        if (const int signal = RunInterruption::takeLateSignal())
            m_log.WriteLog(QStringLiteral("ATTENZIONE: segnale %1 ricevuto con il risultato già "
                                          "generato; la procedura si conclude regolarmente")
                               .arg(QLatin1String(TerminationSignals::name(signal))));
        m_log.WriteLog(QStringLiteral("Procedura terminata"));
        RunInterruption::setPhase(RunInterruption::Phase::Over);
    }
    if (m_leaveMemory && m_document)
        m_document->leaveToProcessExit();
    RunInterruption::setLog(nullptr);
    if (!m_log.close()) {
        complain(QStringLiteral("scrittura del file di log %1 non riuscita: %2")
                     .arg(m_logPath, m_log.errorString()));
        return 1;
    }
    // As a process killed by SIGPIPE: nothing more on the terminal.
    if (m_readerGone)
        return ReaderGoneStatus;
    if (m_rejected > 0 && !m_command.quiet)
        complain((m_rejected == 1 ? QStringLiteral("%1 riga scartata su %2; dettagli in %3")
                                  : QStringLiteral("%1 righe scartate su %2; dettagli in %3"))
                     .arg(m_rejected)
                     .arg(m_lines)
                     .arg(m_logPath));
    if (!produced)
        return 1;
    if (!told)
        return PathNotWrittenStatus;
    if (m_portafoglioMissing)
        return PortafoglioMissingStatus;
    return m_command.strict && m_rejected > 0 ? StrictRejectedStatus : 0;
}

int BatchRun::fail(const QString& message, const QString& detail) {
    complain(detail.isEmpty() ? message : message + QStringLiteral(" (%1)").arg(detail));
    {
        // The log's last word, after which a signal changes nothing.
        const TerminationSignals::Held held;
        RunInterruption::setLog(nullptr);
        RunInterruption::setPhase(RunInterruption::Phase::Over);
    }
    try {
        m_log.WriteLog(message);
    } catch (const BatchLog::WriteFailure&) {
    }
    if (!m_log.close())
        complain(QStringLiteral("scrittura del file di log %1 non riuscita: %2")
                     .arg(m_logPath, m_log.errorString()));
    return 1;
}

void pointToHelp() {
    std::fputs("Per l'aiuto completo: renditor --help\n", stderr);
}

int runBatch(const QStringList& arguments, bool processEnds) {
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.action) {
    case CommandLine::Action::Help:
        printUsage(stdout);
        return outputWritten();
    case CommandLine::Action::Version:
        std::fputs(CommandLine::version(powersPath()).toLocal8Bit().constData(), stdout);
        return outputWritten();
    case CommandLine::Action::Usage:
        complain(command.problem);
        pointToHelp();
        return UsageStatus;
    case CommandLine::Action::Run:
        break;
    }
    RunInterruption::begin();
    TerminationSignals termination(RunInterruption::onTermination);
    // Once the run is over a signal changes nothing, up to the process's end.
    if (processEnds)
        termination.keepToTheEnd();
    return BatchRun(command, processEnds).run();
}

} // namespace renditor::principale
