#include "platform/LocaleText.h"

#include "common/Rounding.h"
#include "platform/LocaleConventions.h"

#include <charconv>
#include <cstdint>

namespace renditor {

using namespace locale_detail;

std::optional<double> readPlainDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    const char16_t* u = text.utf16();
    const qsizetype n = text.size();
    const bool negative = u[0] == u'-';
    const qsizetype firstDigit = negative ? 1 : 0;
    qsizetype mark = -1;
    std::uint64_t digits = 0; // the first 19 of them at most
    for (qsizetype i = firstDigit; i < n; ++i) {
        const char16_t ch = u[i];
        if (ch >= u'0' && ch <= u'9') {
            if (i - firstDigit < 19)
                digits = digits * 10 + (ch - u'0');
        } else if ((ch == u'.' || ch == u',') && mark < 0) {
            mark = i;
        } else {
            return std::nullopt;
        }
    }
    if (n == firstDigit || mark == firstDigit || mark == n - 1)
        return std::nullopt;
    const qsizetype digitCount = n - firstDigit - (mark < 0 ? 0 : 1);
    double value = 0.0;
    if (digitCount <= 15) {
        // Both whole numbers are exact doubles and one division rounds
        // correctly: the double nearest to the decimal, as from_chars gives it.
        const qsizetype places = mark < 0 ? 0 : n - 1 - mark;
        value = static_cast<double>(digits) / PowersOfTen[static_cast<std::size_t>(places)];
        if (negative)
            value = -value;
    } else {
        // Copied with the mark made a ".", which from_chars reads as the decimal point.
        char plain[41];
        for (qsizetype i = 0; i < n; ++i)
            plain[i] = i == mark ? '.' : static_cast<char>(u[i]);
        const auto [end, error] = std::from_chars(plain, plain + n, value);
        if (error != std::errc() || end != plain + n)
            return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value; // no negative zero
}

std::optional<Date> readPlainDate(QStringView text) {
    const char16_t* u = text.utf16();
    if (text.size() != 10 || u[2] != u'/' || u[5] != u'/' || !conventions().dayMonthYear)
        return std::nullopt;
    auto digit = [&](qsizetype k) { return static_cast<unsigned>(u[k]) - u'0'; };
    const unsigned digits[] = {digit(0), digit(1), digit(3), digit(4),
                               digit(6), digit(7), digit(8), digit(9)};
    for (unsigned d : digits)
        if (d > 9)
            return std::nullopt;
    return Date::fromYmd(
        static_cast<int>(digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7]),
        static_cast<int>(digits[2] * 10 + digits[3]), static_cast<int>(digits[0] * 10 + digits[1]));
}

std::optional<Date> readIsoDate(QStringView text) {
    const char16_t* u = text.utf16();
    if (text.size() != 10 || u[4] != u'-' || u[7] != u'-')
        return std::nullopt;
    auto digit = [&](qsizetype k) { return static_cast<unsigned>(u[k]) - u'0'; };
    const unsigned digits[] = {digit(0), digit(1), digit(2), digit(3),
                               digit(5), digit(6), digit(8), digit(9)};
    for (unsigned d : digits)
        if (d > 9)
            return std::nullopt;
    return Date::fromYmd(
        static_cast<int>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]),
        static_cast<int>(digits[4] * 10 + digits[5]), static_cast<int>(digits[6] * 10 + digits[7]));
}

} // namespace renditor
