#pragma once

#include "batch/line/MessageProcessor.h"
#include "batch/run/BatchLog.h"
#include "batch/run/LineReader.h"
#include "batch/run/PortafoglioMerge.h"
#include "settings/Settings.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace renditor {
class BondSink;
class PendingFile;
class StylesheetDocument;
class Portafoglio;
class XmlFileSink;
struct CommandLine;
} // namespace renditor

namespace renditor::principale {

struct OutputBlock;

// One batch run of a command line that asks for one (runBatch): its steps in
// the order of its log, each of which ends the run with its reason on the
// terminal and in the log when it fails, and the exit status.
class BatchRun {
public:
    // `processEnds`: the process exits right after the run (runBatch).
    BatchRun(const CommandLine& command, bool processEnds);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;
    // The exit status.
    int run();

private:
    int steps();
    void nameFiles();
    bool checkOutputTarget();
    bool openLog();
    bool checkFormat();
    bool readSettings();
    bool badSetting(const QString& what, const SettingValue& value);
    bool readImpostaBollo();
    bool readInflazione();
    bool readIndici();
    bool checkInput();
    bool chooseTaxRate();
    bool openInput();
    bool openIntermediate();
    bool openQuoteNetwork();
    bool processLines();
    // False when the run stops there.
    bool deliver(OutputBlock& block);
    bool addPortafoglio();
    bool finishIntermediate();
    bool produceOutput();
    bool convert();
    bool commitOutput();
    // The result goes to a stream, standard output or a device or FIFO named
    // by -o, rather than to a file of its own.
    bool streamed() const { return m_toStandardOutput || !m_stream.isEmpty(); }
    QString resultName() const {
        return m_toStandardOutput   ? QStringLiteral("standard output")
               : m_stream.isEmpty() ? m_outputPath
                                    : m_stream;
    }
    // What a failed commitOutput says: "scrittura sullo standard output non
    // riuscita: REASON" and the like, or for a file the reason alone.
    QString commitFailure() const;
    // The reader of the stream went away (EPIPE): the run ends quietly.
    bool readerGone() const;
    int finish(bool produced);
    int outOfMemory() noexcept;

    // Logs `message`, says it on the terminal with `detail` (a path, a name),
    // closes the log: the run ends with status 1.
    int fail(const QString& message, const QString& detail = {});
    bool stop(const QString& message, const QString& detail = {}) {
        m_failure = fail(message, detail);
        return false;
    }
    // The same for a usage error, with the pointer to the help.
    bool usage(const QString& message, const QString& detail);

    static int threadsFor(const CommandLine& command);

    const CommandLine& m_command;
    // The documents' memory is left to the operating system at the exit.
    const bool m_leaveMemory;
    const int m_threads; // the lines' workers
    int m_failure = 1;

    QString m_inputPath;
    bool m_fromStandardInput = false; // "-"
    bool m_toStandardOutput = false;  // "-o -"
    QString m_stream;                 // a device or FIFO named by -o, its absolute path
    QString m_dataFolder;
    QString m_outputPath;
    QString m_logPath;
    QString m_stylesheet; // empty for an XML run
    QString m_documentUrl;

    BatchLog m_log;
    LineReader m_input;
    std::unique_ptr<PendingFile> m_output;
    std::unique_ptr<XmlFileSink> m_xml;
    std::unique_ptr<StylesheetDocument> m_document;
    BondSink* m_sink = nullptr;
    MessageProcessor m_processor;
    // Read once, when the run takes a key from it.
    std::optional<Settings> m_settings;
    qint64 m_lines = 0;
    qint64 m_rejected = 0;
    bool m_readerGone = false;         // the standard output or the stream closed by its reader
    bool m_portafoglioMissing = false; // asked for, but its figures are out of range
    // With --portafoglio, one a worker: each adds its own lines.
    PortafoglioMerge m_portafogli;
};

} // namespace renditor::principale
