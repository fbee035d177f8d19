/*
 * Turns a double into text for three fixed patterns, working on its decimal digit string rather
 * than on the binary value. formatNumber takes the number of decimals from the pattern,
 * significantDigits splits the value into sign, digits and exponent, and fixedDigits places the
 * point and rounds. The pieces are then joined around the locale's decimal separator. Unknown
 * patterns and non-finite values go to numberText instead.
 */
#include "platform/LocaleText.h"

#include "platform/LocaleConventions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>

namespace renditor {

using namespace locale_detail;

namespace {

// The 15 significant digits of a finite, non-zero value: digits d1..d15 and the
// decimal exponent of d1.
struct Digits {
    bool negative = false;
    std::string digits; // without trailing zeros, at least one digit
    // 1234.5 is held as digits "12345" with exponent 3.
    int exponent = 0;
};

Digits significantDigits(double value) {
    std::array<char, 40> buffer{};
    // One digit before the point and 14 after it make the 15. The double for 1.005 lies just below
    // it but gives 1.00500000000000e+00, so two decimals yield 1.01.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific, 14)
                         .ptr;
    Digits d;
    const char* p = buffer.data();
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    // from_chars accepts a minus but no plus, so the plus of "e+03" is stepped over.
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+'), end, d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Integer and fractional digit strings of `d` rounded to `decimals` places,
// halves away from zero.
std::pair<std::string, std::string> fixedDigits(const Digits& d, int decimals) {
    // All digits up to the last kept place, aligned so that the point follows
    // position `integerCount`.
    std::string all;
    int integerCount = d.exponent + 1;
    // Below 1, zeros fill the places before d1: 0.05 has exponent -2 and becomes "05".
    if (integerCount <= 0) {
        all.assign(static_cast<std::size_t>(-integerCount), '0');
        all += d.digits;
        integerCount = 0;
    } else {
        all = d.digits;
        if (static_cast<int>(all.size()) < integerCount)
            all.append(static_cast<std::size_t>(integerCount) - all.size(), '0');
    }
    const std::size_t keep = static_cast<std::size_t>(integerCount + decimals);
    if (all.size() < keep)
        all.append(keep - all.size(), '0');
    const bool roundUp = all.size() > keep && all[keep] >= '5';
    all.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i)
            all[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++all[static_cast<std::size_t>(i)];
        else {
            // Each kept digit was a 9, so the carry adds an integer digit: 9.996 to two places
            // goes from "999" to "1000", read as 10 and 00.
            all.insert(all.begin(), '1');
            ++integerCount;
        }
    }
    std::string integer = all.substr(0, static_cast<std::size_t>(integerCount));
    std::string fraction = all.substr(static_cast<std::size_t>(integerCount));
    const auto firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    return {integer, fraction};
}

} // namespace

QString formatNumber(double value, QStringView pattern) {
    int decimals = 3;
    bool trimZeros = false;
    if (pattern == u"#.###")
        trimZeros = true;
    else if (pattern == u"##.#0")
        decimals = 2;
    else if (pattern != u"##.##0")
        return numberText(value);
    if (!std::isfinite(value))
        return numberText(value);
    std::string integer, fraction;
    bool negative = false;
    if (value != 0.0) {
        const Digits d = significantDigits(value);
        negative = d.negative;
        std::tie(integer, fraction) = fixedDigits(d, decimals);
    } else {
        // Zero has no significant digits to split, so its decimals are filled in directly.
        fraction.assign(static_cast<std::size_t>(decimals), '0');
    }
    if (trimZeros)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    // A value that rounds to nothing carries no sign.
    if (integer.empty() && fraction.find_first_not_of('0') == std::string::npos)
        negative = false;
    QString text = QString::fromLatin1((negative ? "-" : "") + integer);
    // Added even when trimming left no decimals: 5 under "#.###" ends with the separator.
    text += conventions().decimal;
    text += QString::fromLatin1(fraction);
    return text;
}

} // namespace renditor
