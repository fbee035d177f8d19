#include "XmlFileSink.h"

#include "platform/PendingFile.h"

namespace renditor {

namespace {
constexpr qsizetype BlockSize = 256 * 1024;
}

XmlFileSink::XmlFileSink(PendingFile& file, QByteArrayView header) : m_file(file) {
    m_pending.reserve(BlockSize + 4096);
    // Out before any block.
    append(header, /*last=*/true);
}

XmlFileSink::~XmlFileSink() = default;

bool XmlFileSink::writeBlock(std::string_view block) {
    if (m_written && !block.empty())
        m_written = m_file.write(QByteArrayView(block.data(), qsizetype(block.size())));
    return m_written;
}

bool XmlFileSink::append(QByteArrayView line, bool last) {
    m_pending += line;
    m_pending += "\r\n";
    if (m_pending.size() >= BlockSize || last) {
        writeBlock(std::string_view(m_pending.constData(), std::size_t(m_pending.size())));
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
