#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// What the locale text services share among their files: the conventions of
// the default locale, worked out once per locale and thread, and the digit
// pairs the writers copy. Not for use outside src/platform.
namespace renditor::locale_detail {

enum class DatePart { Day, Month, Year };

inline constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* writeTwoDigits(char* out, std::uint32_t n) { // n < 100
    std::memcpy(out, DigitPairs + 2 * n, 2);
    return out + 2;
}

// What the conversions need of the locale, worked out once per locale: reading
// the short date format on every call would cost more than the conversion.
struct Conventions {
    QLocale locale;
    QString decimal;
    QString group;
    QString negative;
    QString positive;
    QString dateSeparator;
    std::array<DatePart, 3> dateOrder{DatePart::Day, DatePart::Month, DatePart::Year};
    // The same in UTF-8, for text written as bytes.
    std::string decimalUtf8;
    std::string dateSeparatorUtf8;
    bool dayMonthYear = true;
};

// The default locale's conventions: the pinned ones while a LocalePin of this
// thread lives, otherwise looked up (and rebuilt when the locale changed).
const Conventions& conventions();

} // namespace renditor::locale_detail
