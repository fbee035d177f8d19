#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace renditor {

// The time-stamped log of a batch run: "yyyymmddhhmmss - message" and CR LF per
// line, in the locale's encoding. Lines go out in blocks of whole lines through
// one append-only descriptor, so two runs writing one log never cut each other's
// lines; a block that cannot be written ends the run (WriteFailure), as a log
// with a silent gap would pass for the record of what happened.
class BatchLog {
public:
    struct WriteFailure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    BatchLog();
    BatchLog(const BatchLog&) = delete;
    BatchLog& operator=(const BatchLog&) = delete;
    ~BatchLog();

    // Creates or empties the file; false with errorString() when it cannot.
    // The log is locked for as long as it is open, so that two runs of one
    // input and format never mix their lines: a second run calls `waiting`
    // and waits for the lock before it empties the file. The file is emptied
    // and taken with the termination signals held, so a handler either finds
    // the earlier log untouched or this one's lines.
    bool open(const QString& path, const std::function<void()>& waiting = {});
    // Throws WriteFailure when a block cannot be written.
    void WriteLog(const QString& message);
    // A message already in the log's encoding, such as ASCII text or what
    // QString::toLocal8Bit gave: the batch's per-line messages, written as bytes.
    void WriteLogBytes(std::string_view message) { WriteLogBytes({message}); }
    // The same for a message in parts, such as a text and a line number: put
    // together in the buffer itself.
    void WriteLogBytes(std::initializer_list<std::string_view> parts);
    // Whole lines put together elsewhere (appendLine), such as those a worker
    // made for a run of input lines: written as they are, after what is
    // buffered, in one step a signal handler never cuts into.
    void WriteLines(std::string_view lines);
    // Writes out what is buffered; throws WriteFailure when it cannot.
    void flush();
    // Flushes and closes; false with errorString() if the last block failed.
    bool close();
    const QString& errorString() const { return m_error; }

    // The local time of the clock's second, "yyyymmddhhmmss", formatted again
    // only when the second changes: a run stamps several lines per input
    // line. One a thread.
    class Stamp {
    public:
        std::string_view now();

    private:
        std::string m_text;
        std::int64_t m_second = -1;
    };

    // One line onto `lines`: "STAMP - ", the parts, CR LF; for WriteLines.
    static void appendLine(std::string& lines, std::string_view stamp,
                           std::initializer_list<std::string_view> parts);

    // For a signal handler about to end the process: writes what is buffered
    // and one more line, `message` (ASCII), using only async-signal-safe calls.
    void writeFromSignal(const char* message) noexcept;
    // For a run that can allocate nothing more, memory having run out: the
    // same last line, then the log closed. False when a write failed.
    bool closeWith(const char* message) noexcept;

private:
    bool writeLastLine(const char* message) noexcept;
    std::string_view timestamp();
    bool writeBlock(const char* data, std::size_t size);

    QString m_error;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    // Bytes of whole lines in m_buffer; a handler reads no further.
    std::atomic<std::size_t> m_used{0};
    Stamp m_stamp;
    std::int64_t m_utcOffset = 0; // seconds, for stamps written by a handler
};

} // namespace renditor
