/*
 * Gathers lines, each ended with CR LF, in one buffer that goes to the pending file in blocks.
 */
#include "XmlFileSink.h"

#include "platform/PendingFile.h"

namespace renditor {

namespace {
constexpr qsizetype BlockSize = 256 * 1024;
}

XmlFileSink::XmlFileSink(PendingFile& file, QByteArrayView header) : m_file(file) {
    // The spare 4096 bytes let a line that crosses BlockSize fit without reallocating.
    m_pending.reserve(BlockSize + 4096);
    append(header);
}

bool XmlFileSink::append(QByteArrayView line, bool last) {
    m_pending += line;
    m_pending += "\r\n";
    if (m_pending.size() >= BlockSize || last) {
        // Once a write fails, && skips all later ones and every further call returns false.
        m_written = m_written && m_file.write(m_pending);
        m_pending.resize(0); // keeps the capacity for the next block
    }
    return m_written;
}

bool XmlFileSink::add(QByteArrayView element) {
    return append(element);
}

bool XmlFileSink::finish(QByteArrayView tail) {
    return append(tail, /*last=*/true);
}

} // namespace renditor
