#include "BatchLog.h"

#include "platform/FileWriting.h"
#include "platform/LocaleText.h"
#include "platform/TerminationSignals.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace renditor {

namespace {
constexpr std::size_t Capacity = 64 * 1024;

// "yyyymmddhhmmss" of a local time given in seconds, by arithmetic alone.
void formatStamp(std::int64_t localSeconds, char* out) {
    using namespace std::chrono;
    const sys_seconds moment{seconds{localSeconds}};
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    const long fields[] = {
        int(date.year()),           long(unsigned(date.month())), long(unsigned(date.day())),
        long(time.hours().count()), long(time.minutes().count()), long(time.seconds().count())};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        long value = fields[f];
        for (int i = widths[f] - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += widths[f];
    }
}
} // namespace

BatchLog::BatchLog() : m_buffer(new char[Capacity]) {}

BatchLog::~BatchLog() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BatchLog::open(const QString& path, const std::function<void()>& waiting) {
    m_error.clear();
    m_used = 0;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    auto failed = [&] {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    if (fd < 0)
        return failed();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return failed();
        if (waiting)
            waiting();
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return failed();
    }
    {
        const TerminationSignals::Held held;
        if (::ftruncate(fd, 0) != 0)
            return failed();
        m_fd = fd;
    }
    m_utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    return true;
}

std::string_view BatchLog::Stamp::now() {
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (second != m_second) {
        m_second = second;
        m_text = formatTimestamp(QDateTime::fromSecsSinceEpoch(second)).toStdString();
    }
    return m_text;
}

void BatchLog::appendLine(std::string& lines, std::string_view stamp,
                          std::initializer_list<std::string_view> parts) {
    std::size_t size = stamp.size() + 3 + 2;
    for (std::string_view part : parts)
        size += part.size();
    lines.reserve(lines.size() + size);
    lines += stamp;
    lines += " - ";
    for (std::string_view part : parts)
        lines += part;
    lines += "\r\n";
}

std::string_view BatchLog::timestamp() {
    return m_stamp.now();
}

void BatchLog::WriteLog(const QString& message) {
    const QByteArray bytes = message.toLocal8Bit();
    WriteLogBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The line is put together in the buffer itself, and counted only once whole.
void BatchLog::WriteLogBytes(std::initializer_list<std::string_view> parts) {
    if (m_fd < 0)
        return;
    const std::string_view stamp = timestamp();
    std::size_t size = stamp.size() + 3 + 2;
    for (std::string_view part : parts)
        size += part.size();
    if (size > Capacity) {
        // Too long for the buffer: still one write, so that it is never cut.
        std::string line;
        appendLine(line, stamp, parts);
        WriteLines(line);
        return;
    }
    if (m_used + size > Capacity)
        flush();
    char* out = m_buffer.get() + m_used;
    auto put = [&out](std::string_view bytes) {
        std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    };
    put(stamp);
    put(" - ");
    for (std::string_view part : parts)
        put(part);
    put("\r\n");
    m_used += size;
}

bool BatchLog::writeBlock(const char* data, std::size_t size) {
    const int error = writeAll(m_fd, data, size);
    if (error != 0)
        m_error = QString::fromLocal8Bit(std::strerror(error));
    return error == 0;
}

void BatchLog::WriteLines(std::string_view lines) {
    if (m_fd < 0 || lines.empty())
        return;
    flush();
    const TerminationSignals::Held held;
    if (!writeBlock(lines.data(), lines.size()))
        throw WriteFailure(m_error.toStdString());
}

void BatchLog::flush() {
    if (m_fd < 0 || m_used == 0)
        return;
    const TerminationSignals::Held held;
    const bool written = writeBlock(m_buffer.get(), m_used);
    m_used = 0;
    if (!written)
        throw WriteFailure(m_error.toStdString());
}

bool BatchLog::close() {
    if (m_fd < 0)
        return m_error.isEmpty();
    try {
        flush();
    } catch (const WriteFailure&) {
    }
    ::close(m_fd);
    m_fd = -1;
    return m_error.isEmpty();
}

void BatchLog::writeFromSignal(const char* message) noexcept {
    writeLastLine(message);
}

bool BatchLog::closeWith(const char* message) noexcept {
    if (m_fd < 0)
        return m_error.isEmpty();
    const bool written = writeLastLine(message);
    m_used = 0;
    ::close(m_fd);
    m_fd = -1;
    return written;
}

// The stamp by arithmetic on the offset from UTC taken at the opening: no
// look-up of the time zone, no allocation.
bool BatchLog::writeLastLine(const char* message) noexcept {
    if (m_fd < 0)
        return false;
    const bool buffered = writeAll(m_fd, m_buffer.get(), m_used) == 0;
    char line[512];
    formatStamp(std::int64_t(std::time(nullptr)) + m_utcOffset, line);
    std::size_t size = 14;
    for (const char* text : {" - ", message, "\r\n"}) {
        const std::size_t length = std::min(std::strlen(text), sizeof line - size);
        std::memcpy(line + size, text, length);
        size += length;
    }
    return writeAll(m_fd, line, size) == 0 && buffered;
}

} // namespace renditor
