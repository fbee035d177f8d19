#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace renditor {

// The lines of the input file, read in large blocks to the true end of the
// stream: a pipe, a FIFO or /dev/stdin ends when its writer closes it, not when
// no byte happens to be waiting.
class LineReader {
public:
    // A line longer than this is not kept: it is read past in bounded memory
    // and handed on as TooLong, so that the run refuses it and goes on.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    // What next() gives for such a line: a line end, which no line holds.
    static constexpr std::string_view TooLong = "\n";

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // False with errorString() when the file cannot be opened.
    bool open(const QString& path);
    // The process's standard input, whatever it is (a pipe, a socket, a file).
    bool openStandardInput();
    // The next line into `line`, without its LF or CR LF (an empty line is a
    // line), reusing its capacity; false at the end, or when a read fails (then
    // errorString() says why).
    bool next(std::string& line);

    // 0 when unknown (a pipe).
    qint64 size() const { return m_size; }
    qint64 position() const { return m_position; }
    const QString& errorString() const { return m_error; }

private:
    bool fill();
    bool skipLongLine(std::string& line, qsizetype newline);

    int m_fd = -1;
    QByteArray m_block;
    qsizetype m_start = 0;
    bool m_end = false;
    qint64 m_size = 0;
    qint64 m_position = 0;
    QString m_error;
};

} // namespace renditor
