#include "LineReader.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace renditor {

namespace {
constexpr qsizetype BlockSize = 1 << 20;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

LineReader::~LineReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LineReader::open(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = systemError();
        return false;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode))
        m_size = status.st_size;
    return true;
}

bool LineReader::openStandardInput() {
    m_fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = systemError();
        return false;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode))
        m_size = status.st_size - ::lseek(m_fd, 0, SEEK_CUR);
    return true;
}

// Moves what is left of the block to its front and reads more after it.
bool LineReader::fill() {
    m_block.remove(0, m_start);
    m_start = 0;
    const qsizetype kept = m_block.size();
    m_block.resize(kept + BlockSize);
    ssize_t got;
    do {
        got = ::read(m_fd, m_block.data() + kept, size_t(BlockSize));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        m_error = systemError();
    m_block.resize(kept + (got > 0 ? got : 0));
    if (got <= 0)
        m_end = true;
    return got > 0;
}

bool LineReader::next(std::string& line) {
    for (;;) {
        const qsizetype newline = m_block.indexOf('\n', m_start);
        const qsizetype stop = newline >= 0 ? newline : m_block.size();
        // A CR before the LF is the line end's, not the line's: CR LF and LF
        // lines have the same bound. One last in the block may be followed by
        // the LF in the next.
        if (stop - m_start - (stop > m_start && m_block.constData()[stop - 1] == '\r') >
            MaxLineBytes)
            return skipLongLine(line, newline);
        if (newline >= 0 || (m_end && m_start < m_block.size())) {
            line.assign(m_block.constData() + m_start, static_cast<std::size_t>(stop - m_start));
            m_position += (newline >= 0 ? stop + 1 : stop) - m_start;
            m_start = newline >= 0 ? stop + 1 : stop;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (m_end || !fill())
            if (m_start >= m_block.size())
                return false;
    }
}

// The bytes of the line so far are dropped, and each block read after them
// too, up to the line's end.
bool LineReader::skipLongLine(std::string& line, qsizetype newline) {
    while (newline < 0) {
        m_position += m_block.size() - m_start;
        m_block.clear();
        m_start = 0;
        if (m_end || !fill())
            break;
        newline = m_block.indexOf('\n');
    }
    const qsizetype stop = newline >= 0 ? newline + 1 : m_block.size();
    m_position += stop - m_start;
    m_start = stop;
    line.assign(1, TooLong[0]);
    return true;
}

} // namespace renditor
