#include "LocaleText.h"

#include "common/Rounding.h"
#include "platform/LocaleConventions.h"
#include "platform/TextEncoding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace renditor {

using namespace locale_detail;

namespace {

// Zero-padded digits of a day, a month or a year (0 to 9999); QString::arg
// would cost more than the rest of a date's text.
char* writePadded(char* out, int n, int width) {
    if (n < 0 || n >= (width == 2 ? 100 : 10000)) // outside the calendar's years: never cut
        return std::to_chars(out, out + 11, n).ptr;
    const auto digits = static_cast<std::uint32_t>(n);
    if (width == 2)
        return writeTwoDigits(out, digits);
    return writeTwoDigits(writeTwoDigits(out, digits / 100), digits % 100);
}

// The digits of n < 10^7 with leading zeros, seven characters and an eighth
// "0", as the bytes of a word in memory order: the first digit first.
std::uint64_t sevenPlaces(std::uint32_t n) {
    static_assert(std::endian::native == std::endian::little);
    auto pair = [](std::uint32_t k) {
        std::uint16_t bytes;
        std::memcpy(&bytes, DigitPairs + 2 * k, 2);
        return std::uint64_t{bytes};
    };
    return pair(n / 100'000) | pair(n / 1'000 % 100) << 16 | pair(n / 10 % 100) << 32 |
           std::uint64_t{'0' + n % 10} << 48 | std::uint64_t{'0'} << 56;
}

// The digits of 0 < n < 10^8, without leading zeros.
char* writeWhole(char* out, std::uint32_t n) {
    int length = 1;
    for (std::uint32_t limit = 10; length < 8 && n >= limit; limit *= 10)
        ++length;
    char* end = out + length;
    char* p = end;
    for (; n >= 100; n /= 100)
        writeTwoDigits(p -= 2, n % 100);
    if (n >= 10)
        writeTwoDigits(p - 2, n);
    else
        *--p = static_cast<char>('0' + n);
    return end;
}

char* writeBytes(char* out, const std::string& bytes) {
    if (bytes.size() == 1) {
        *out = bytes[0];
        return out + 1;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// The text of a value that is the double nearest to a decimal of at most seven
// places and at most 15 significant digits, such as a result rounded for the
// output or a price read from text: that decimal itself, since the double lies
// within 2^-53 of it while the 15-digit grid is ten times coarser. Written from
// the whole number of ten-millionths; nothing for any other value.
char* writeSevenPlaces(char* out, double value, const std::string& decimal) {
    constexpr double Scale = 1e7;
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e8))
        return nullptr;
    const double scaled = nearestWhole(magnitude * Scale);
    if (scaled / Scale != magnitude) // below 10^15, since the magnitude is below 10^8
        return nullptr;
    const auto tenMillionths = static_cast<std::uint64_t>(scaled);
    const auto integer = static_cast<std::uint32_t>(tenMillionths / 10'000'000);
    // The seven places and an eighth "0", kept in a register and stored at
    // once: stored a pair at a time, they would be read back slowly.
    const std::uint64_t places =
        sevenPlaces(static_cast<std::uint32_t>(tenMillionths % 10'000'000));
    const std::uint64_t digits = places ^ 0x3030303030303030; // a zero byte for each "0"
    // Without the trailing zeros; the leading zeros, when the value is below 1.
    const int kept = digits == 0 ? 0 : (64 - std::countl_zero(digits) + 7) / 8;
    if (value < 0)
        *out++ = '-';
    if (integer > 0) {
        out = writeWhole(out, integer);
        if (kept > 0) {
            out = writeBytes(out, decimal);
            std::memcpy(out, &places, 8);
            out += kept;
        }
        return out;
    }
    const int zeros = std::countr_zero(digits) / 8; // the value is not zero
    if (zeros >= 4) {                               // 1E-05 and below: the exponent form
        *out++ = static_cast<char>(places >> (8 * zeros));
        if (kept > zeros + 1) {
            out = writeBytes(out, decimal);
            const std::uint64_t rest = places >> (8 * (zeros + 1));
            std::memcpy(out, &rest, 8);
            out += kept - zeros - 1;
        }
        std::memcpy(out, "E-0", 3);
        out[3] = static_cast<char>('0' + zeros + 1);
        return out + 4;
    }
    *out++ = '0';
    out = writeBytes(out, decimal);
    std::memcpy(out, &places, 8);
    return out + kept;
}

} // namespace

std::size_t numberTextBound() {
    // The longest text, "-1,", 14 digits and "E+308", beside the eight bytes
    // the places are copied as.
    return 23 + conventions().decimalUtf8.size();
}

char* writeNumberText(char* out, double value) {
    if (value == 0.0 || !std::isfinite(value)) {
        *out = '0';
        return out + 1;
    }
    const std::string& decimal = conventions().decimalUtf8;
    if (char* end = writeSevenPlaces(out, value, decimal))
        return end;
    // "%.15g": 15 significant digits without trailing zeros, the exponent form
    // when the decimal exponent is below -4 or above 14, at least two exponent
    // digits.
    char buffer[32];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.')
            out = writeBytes(out, decimal);
        else
            *out++ = *p == 'e' ? 'E' : *p;
    }
    return out;
}

void appendNumberText(std::string& out, double value) {
    appendWritten(out, numberTextBound(), [&](char* at) { return writeNumberText(at, value); });
}

QString numberText(double value) {
    std::string text;
    appendNumberText(text, value);
    return QString::fromUtf8(text);
}

std::size_t dateTextBound() {
    // Day and month of two digits, a year of up to eleven characters (one
    // outside the calendar's is never cut), or "00:00:00".
    return 15 + 2 * conventions().dateSeparatorUtf8.size();
}

char* writeDateText(char* out, Date date) {
    if (date.isZero()) {
        std::memcpy(out, "00:00:00", 8);
        return out + 8;
    }
    const Conventions& c = conventions();
    for (int part = 0; part < 3; ++part) {
        if (part > 0)
            out = writeBytes(out, c.dateSeparatorUtf8);
        switch (c.dateOrder[part]) {
        case DatePart::Day:
            out = writePadded(out, date.day(), 2);
            break;
        case DatePart::Month:
            out = writePadded(out, date.month(), 2);
            break;
        case DatePart::Year:
            out = writePadded(out, date.year(), 4);
            break;
        }
    }
    return out;
}

void appendDateText(std::string& out, Date date) {
    appendWritten(out, dateTextBound(), [&](char* at) { return writeDateText(at, date); });
}

QString dateText(Date date) {
    std::string text;
    appendDateText(text, date);
    return QString::fromUtf8(text);
}

} // namespace renditor
