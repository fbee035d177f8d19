/*
 * Collects stamped lines in memory and writes them to the file in blocks. Lines given while no
 * file is open are dropped, so open has to succeed first. A failed write does not stop the run: it
 * is remembered in m_failed until close reports it.
 */
#include "BatchLog.h"

#include "platform/FileWriting.h"
#include "platform/LocaleText.h"

#include <chrono>

namespace renditor {

namespace {
// Checked after a whole line is added, so a block can be somewhat larger.
constexpr qsizetype FlushThreshold = 64 * 1024;
}

BatchLog::~BatchLog() {
    close();
}

bool BatchLog::open(const QString& path) {
    m_file.setFileName(path);
    m_failed = false;
    // Unbuffered because m_buffer already gathers the lines.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

// A run writes several lines per input line; the local time is formatted
// again only when the second changes.
const QByteArray& BatchLog::timestamp() {
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Compared with != so that a clock set back also renews the stamp.
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stamp = formatTimestamp(QDateTime::fromSecsSinceEpoch(second)).toUtf8();
    }
    return m_stamp;
}

void BatchLog::WriteLog(const QString& message) {
    const QByteArray bytes = message.toLocal8Bit();
    WriteLogBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void BatchLog::WriteLogBytes(std::string_view message) {
    if (!m_file.isOpen())
        return;
    m_buffer += timestamp();
    m_buffer += " - ";
    m_buffer += QByteArrayView(message.data(), static_cast<qsizetype>(message.size()));
    m_buffer += "\r\n";
    if (m_buffer.size() >= FlushThreshold)
        flush();
}

void BatchLog::flush() {
    if (m_buffer.isEmpty())
        return;
    if (!writeFully(m_file, m_buffer))
        m_failed = true;
    m_buffer.resize(0); // keeps the capacity for the next block
}

bool BatchLog::close() {
    // A repeated close, such as the destructor's, gives the same answer again.
    if (!m_file.isOpen())
        return !m_failed;
    flush();
    m_file.close();
    return !m_failed;
}

} // namespace renditor
