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
    // Writes out what is buffered; throws WriteFailure when it cannot.
    void flush();
    // Flushes and closes; false with errorString() if the last block failed.
    bool close();
    const QString& errorString() const { return m_error; }

    // While one lives, the messages share one reading of the clock, taken when
    // it was made: for the few messages of one input line, written within
    // microseconds of each other, where reading the clock for each would cost
    // a hundredth of the run.
    class OneMoment {
    public:
        explicit OneMoment(BatchLog& log) : m_log(log) {
            m_log.readClock();
            m_log.m_momentHeld = true;
        }
        ~OneMoment() { m_log.m_momentHeld = false; }
        OneMoment(const OneMoment&) = delete;
        OneMoment& operator=(const OneMoment&) = delete;

    private:
        BatchLog& m_log;
    };

    // For a signal handler about to end the process: writes what is buffered
    // and one more line, `message` (ASCII), using only async-signal-safe calls.
    void writeFromSignal(const char* message) noexcept;
    // For a run that can allocate nothing more, memory having run out: the
    // same last line, then the log closed. False when a write failed.
    bool closeWith(const char* message) noexcept;

private:
    bool writeLastLine(const char* message) noexcept;
    // m_stamp brought up to the clock's second.
    void readClock();
    std::string_view timestamp();
    bool writeBlock(const char* data, std::size_t size);

    QString m_error;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    // Bytes of whole lines in m_buffer; a handler reads no further.
    std::atomic<std::size_t> m_used{0};
    std::string m_stamp; // of the second m_stampSecond
    std::int64_t m_stampSecond = -1;
    bool m_momentHeld = false;    // m_stamp stands for every message until released
    std::int64_t m_utcOffset = 0; // seconds, for stamps written by a handler
};

} // namespace renditor
