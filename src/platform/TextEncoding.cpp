/*
 * Decodes bytes as ASCII, UTF-8 or Windows-1252, and writes text out as Windows-1252 or as escaped
 * UTF-8 for XML. decodeText falls back from one reading to the next and reports no failure;
 * decodeUtf8 serves a caller that must know whether the bytes were UTF-8. xmlSafe and writeXmlText
 * replace the same characters with U+FFFD, the first within the QString and the second while
 * escaping, so text written by the second needs no pass through the first.
 */
#include "TextEncoding.h"

#include <QStringDecoder>
#include <array>
#include <cstring>

namespace renditor {

namespace {

// 0x80-0x9F of Windows-1252; 0 where the code page leaves the byte undefined.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The ASCII characters XML character data carries as they are: neither a
// markup character nor a control character.
constexpr std::array<bool, 0x80> PlainAscii = [] {
    // Starts all false, so tab and line breaks are not plain either: writeXmlText lets them
    // through in its slower branch.
    std::array<bool, 0x80> plain{};
    for (char16_t c = 0x20; c < 0x80; ++c)
        plain[c] = c != u'&' && c != u'<' && c != u'>';
    return plain;
}();

} // namespace

QString decodeText(QByteArrayView bytes) {
    QString text;
    decodeText(bytes, text);
    return text;
}

// The caller's string is overwritten whole, whichever reading succeeds.
void decodeText(QByteArrayView bytes, QString& text) {
    const qsizetype n = bytes.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    unsigned char any = 0; // every byte OR-ed: a loop without a branch
    for (qsizetype i = 0; i < n; ++i)
        any |= in[i];
    // No byte has its high bit set: the text is ASCII and each byte is its own UTF-16 unit.
    if (any < 0x80) {
        text.resize(n);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < n; ++i)
            out[i] = in[i];
        return;
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. "caffè" in Windows-1252 ends in 0xE8, which opens a three-byte sequence, so it fails
    // here and is decoded below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace() is an upper bound; the length is cut to what was written once the decoding
    // succeeds.
    text.resize(utf8.requiredSpace(n));
    const QChar* end = utf8.appendToBuffer(text.data(), bytes);
    if (!utf8.hasError()) {
        text.resize(end - text.constData());
        return;
    }
    text = decodeWindows1252(bytes);
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString decodeWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte >= 0x80 && byte < 0xA0) {
            // 0x80 becomes U+20AC; 0x81 has no character and becomes U+FFFD. Bytes outside this
            // range equal their code points.
            const char16_t mapped = HighControls[byte - 0x80];
            text.append(QChar(mapped ? mapped : char16_t(0xFFFD)));
        } else {
            text.append(QChar(byte));
        }
    }
    return text;
}

QByteArray encodeWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        char out = '?';
        // The index gives the byte back: U+0192 is at 3, hence 0x83.
        for (std::size_t i = 0; i < HighControls.size(); ++i)
            if (HighControls[i] == u && u != 0)
                out = static_cast<char>(0x80 + i);
        bytes.append(out);
    }
    return bytes;
}

// One unit replaces one unit, so the length and the positions after it do not change.
QString xmlSafe(QString text) {
    const qsizetype n = text.size();
    QChar* data = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        // Surrogates lie outside these ranges: one without its partner is replaced.
        bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                       (u >= 0xE000 && u <= 0xFFFD);
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a character beyond the basic plane, allowed whole
            continue;
        }
        if (!allowed) {
            // data() detaches a shared string, so it is called only at the first replacement; text
            // with nothing to replace is not copied.
            if (!data)
                data = text.data();
            data[i] = QChar(0xFFFD);
        }
    }
    return text;
}

void appendXmlText(std::string& out, QStringView text) {
    appendWritten(out, xmlTextBound(text), [&](char* at) { return writeXmlText(at, text); });
}

// Writes without a limit check or a final zero and returns the end. The caller must provide the
// room: up to five bytes for a unit, the case of "&".
char* writeXmlText(char* out, QStringView text) {
    const qsizetype n = text.size();
    const char16_t* u = text.utf16();
    auto put = [&](const char* bytes, std::size_t size) {
        std::memcpy(out, bytes, size);
        out += size;
    };
    auto replacement = [&] { put("\xEF\xBF\xBD", 3); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        // The range test comes first because PlainAscii has only 128 entries.
        if (c < 0x80 && PlainAscii[c]) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x80) {
            if (c == u'&')
                put("&amp;", 5);
            else if (c == u'<')
                put("&lt;", 4);
            else if (c == u'>')
                put("&gt;", 4);
            else if (c == 0x9 || c == 0xA || c == 0xD)
                *out++ = static_cast<char>(c);
            else
                replacement();
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            // The increment consumes the low surrogate too. D83D DE00 is U+1F600, written F0 9F 98
            // 80.
            const char32_t cp = QChar::surrogateToUcs4(c, u[++i]);
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            // An unpaired surrogate has no valid UTF-8 form, and XML excludes the other two.
            replacement();
        } else {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace renditor
