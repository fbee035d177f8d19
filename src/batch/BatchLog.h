#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <string_view>

namespace renditor {

// The time-stamped log of a batch run: "yyyymmddhhmmss - message" and CR LF per
// line, in the locale's encoding.
class BatchLog {
public:
    BatchLog() = default;
    BatchLog(const BatchLog&) = delete;
    BatchLog& operator=(const BatchLog&) = delete;
    ~BatchLog();

    // Creates or empties the file; false with errorString() when it cannot.
    bool open(const QString& path);
    void WriteLog(const QString& message);
    // A message already in the log's encoding, such as ASCII text or what
    // QString::toLocal8Bit gave: the batch's per-line messages, written as bytes.
    void WriteLogBytes(std::string_view message);
    // Writes out what is buffered and closes; false if any write failed.
    bool close();
    QString errorString() const { return m_file.errorString(); }

private:
    void flush();
    const QByteArray& timestamp();

    QFile m_file;
    QByteArray m_buffer;
    QByteArray m_stamp;
    std::int64_t m_stampSecond = -1;
    bool m_failed = false;
};

} // namespace renditor
