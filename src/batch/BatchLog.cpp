#include "BatchLog.h"

#include "platform/FileWriting.h"
#include "platform/LocaleText.h"

#include <chrono>

namespace renditor {

namespace {
constexpr qsizetype FlushThreshold = 64 * 1024;
}

BatchLog::~BatchLog() {
    close();
}

bool BatchLog::open(const QString& path) {
    m_file.setFileName(path);
    m_failed = false;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

// A run writes several lines per input line; the local time is formatted
// again only when the second changes.
const QByteArray& BatchLog::timestamp() {
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stamp = formatTimestamp(QDateTime::fromSecsSinceEpoch(second)).toUtf8();
    }
    return m_stamp;
}

void BatchLog::WriteLog(const QString& message) {
    if (!m_file.isOpen())
        return;
    m_buffer += timestamp();
    m_buffer += " - ";
    m_buffer += message.toLocal8Bit();
    m_buffer += "\r\n";
    if (m_buffer.size() >= FlushThreshold)
        flush();
}

void BatchLog::flush() {
    if (m_buffer.isEmpty())
        return;
    if (!writeFully(m_file, m_buffer))
        m_failed = true;
    m_buffer.clear();
}

bool BatchLog::close() {
    if (!m_file.isOpen())
        return !m_failed;
    flush();
    m_file.close();
    return !m_failed;
}

} // namespace renditor
