#include "NodeArena.h"

#include <algorithm>
#include <new>

namespace renditor {

namespace {
constexpr std::size_t BlockSize = 4 << 20;
constexpr std::size_t Alignment = alignof(std::max_align_t);
} // namespace

void* NodeArena::take(std::size_t size) {
    size = (size + Alignment - 1) / Alignment * Alignment;
    if (size > m_left) {
        const std::size_t blockSize = std::max(size, BlockSize);
        // Out of memory is no malformed element: it ends the run as such.
        std::unique_ptr<char[]> bytes(new char[blockSize]);
        m_next = bytes.get();
        m_left = blockSize;
        const auto at = std::upper_bound(
            m_blocks.begin(), m_blocks.end(), m_next,
            [](const char* address, const Block& block) { return address < block.bytes.get(); });
        m_blocks.insert(at, Block{std::move(bytes), blockSize});
    }
    void* taken = m_next;
    m_next += size;
    m_left -= size;
    return taken;
}

bool NodeArena::owns(const void* address) const {
    const char* byte = static_cast<const char*>(address);
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), byte,
                         [](const char* at, const Block& block) { return at < block.bytes.get(); });
    if (after == m_blocks.begin())
        return false;
    const Block& block = *(after - 1);
    return byte < block.bytes.get() + block.size;
}

} // namespace renditor
