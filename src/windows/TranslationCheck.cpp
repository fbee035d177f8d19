#include "TranslationCheck.h"

#include <cstdint>
#include <cstring>

namespace renditor {

namespace {

// The layout the toolkit's translator reads: a magic number, then blocks of a
// tag byte and a 32-bit big-endian length. The blocks it uses: the hash table
// of (hash, offset) pairs into the messages, the messages themselves (tagged
// fields, each a length and its bytes, up to an end tag), an optional table
// of contexts, the plural rules (which the translator checks itself), the
// language, and the names of other translations to load.
constexpr unsigned char Magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                     0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
enum Block : unsigned char {
    Contexts = 0x2f,
    Hashes = 0x42,
    Messages = 0x69,
    Dependencies = 0x96,
};
enum Field : unsigned char {
    End = 1,
    Translation = 3,
    Obsolete1 = 5, // four bytes, no length
    SourceText = 6,
    Context = 7,
    Comment = 8,
};

std::uint32_t read32(const unsigned char* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           at[3];
}

std::uint16_t read16(const unsigned char* at) {
    return std::uint16_t(at[0] << 8 | at[1]);
}

struct Span {
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
};

// The translator's hash of a text and its comment (the ELF hash, 1 for 0),
// each up to its first NUL.
std::uint32_t textHash(Span source, Span comment) {
    std::uint32_t h = 0;
    for (const Span& text : {source, comment}) {
        for (std::uint32_t i = 0; i < text.size && text.data[i] != 0; ++i) {
            h = (h << 4) + text.data[i];
            if (const std::uint32_t g = h & 0xf0000000u) {
                h ^= g >> 24;
                h &= ~g;
            }
        }
    }
    return h != 0 ? h : 1;
}

// The message at `offset` into the messages: fields the translator knows,
// each inside the messages, up to its end tag; and the hash that leads to it
// is the hash of its source text and comment, as the translator computes it
// to look the message up. Any other change of those bytes shows there.
bool messageFits(Span messages, std::uint32_t offset, std::uint32_t hash) {
    std::uint64_t at = offset;
    const std::uint64_t end = messages.size;
    Span source, comment;
    bool hasSource = false;
    while (at < end) {
        const unsigned char tag = messages.data[at++];
        if (tag == End)
            return hasSource && textHash(source, comment) == hash;
        if (tag == Obsolete1) {
            at += 4;
            continue;
        }
        if (tag != Translation && tag != SourceText && tag != Context && tag != Comment)
            return false;
        if (end - at < 4)
            return false;
        const std::uint32_t length = read32(messages.data + at);
        at += 4;
        // A translation is UTF-16; a comment's first byte is read even when
        // it is empty, so something must follow it.
        if (end - at < length || (tag == Translation && length % 2 != 0) ||
            (tag == Comment && end - at == length))
            return false;
        const Span field{messages.data + at, length};
        if (tag == SourceText) {
            source = field;
            hasSource = true;
        } else if (tag == Comment) {
            comment = field;
        }
        at += length;
    }
    return false; // no end tag inside the messages
}

// The hash table: pairs in the order of their hashes, which the translator
// searches by halves, each leading to a message that fits.
bool hashesFit(Span hashes, Span messages) {
    if (hashes.size % 8 != 0)
        return false;
    std::uint32_t previous = 0;
    for (std::uint32_t at = 0; at < hashes.size; at += 8) {
        const std::uint32_t hash = read32(hashes.data + at);
        const std::uint32_t offset = read32(hashes.data + at + 4);
        if (hash < previous || offset >= messages.size || !messageFits(messages, offset, hash))
            return false;
        previous = hash;
    }
    return true;
}

// The context table: a bucket count, the buckets' offsets (in 16-bit words
// past the buckets), and at each offset a list of names, each a length byte
// and its bytes, ended by a zero length.
bool contextsFit(Span contexts) {
    if (contexts.size == 0)
        return true;
    if (contexts.size < 2)
        return false;
    const std::uint32_t buckets = read16(contexts.data);
    const std::uint64_t lists = 2 + 2 * std::uint64_t(buckets);
    if (buckets == 0 || lists > contexts.size)
        return false;
    for (std::uint32_t b = 0; b < buckets; ++b) {
        const std::uint16_t offset = read16(contexts.data + 2 + 2 * b);
        if (offset == 0)
            continue;
        std::uint64_t at = lists + 2 * std::uint64_t(offset);
        for (;;) {
            if (at >= contexts.size)
                return false;
            const unsigned char length = contexts.data[at++];
            if (length == 0)
                break;
            if (contexts.size - at < length)
                return false;
            at += length;
        }
    }
    return true;
}

} // namespace

std::optional<QString> translationDamage(QByteArrayView qm) {
    const auto* data = reinterpret_cast<const unsigned char*>(qm.data());
    const std::uint64_t size = std::uint64_t(qm.size());
    if (size < sizeof Magic || std::memcmp(data, Magic, sizeof Magic) != 0)
        return QStringLiteral("non è una traduzione compilata");
    Span hashes, messages, contexts;
    // Block by block as the translator walks them: it stops at a zero tag or
    // length, or when fewer than six bytes are left, and takes the last block
    // of each kind.
    for (std::uint64_t at = sizeof Magic; at + 5 < size;) {
        const unsigned char tag = data[at];
        const std::uint32_t length = read32(data + at + 1);
        at += 5;
        if (tag == 0 || length == 0)
            break;
        if (size - at < length)
            return QStringLiteral("un blocco va oltre la fine del file");
        const Span block{data + at, length};
        if (tag == Hashes)
            hashes = block;
        else if (tag == Messages)
            messages = block;
        else if (tag == Contexts)
            contexts = block;
        else if (tag == Dependencies)
            return QStringLiteral("rimanda ad altri file");
        at += length;
    }
    if (hashes.size == 0)
        return QStringLiteral("non contiene testi");
    if (!hashesFit(hashes, messages))
        return QStringLiteral("l'indice dei testi punta fuori dai testi");
    if (!contextsFit(contexts))
        return QStringLiteral("l'indice dei contesti punta fuori dal file");
    return std::nullopt;
}

} // namespace renditor
