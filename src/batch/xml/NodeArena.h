#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace renditor {

// Memory handed out in order from large blocks and given back all at once:
// for the millions of small nodes of one document, which then lie together in
// the order they are read and cost no allocation each.
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // `size` bytes aligned for any object; throws std::bad_alloc when memory
    // runs out.
    void* take(std::size_t size);
    // Whether `address` lies in a block of this arena.
    bool owns(const void* address) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };
    std::vector<Block> m_blocks; // in order of address, for owns()
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace renditor
