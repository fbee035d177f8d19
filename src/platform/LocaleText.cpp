#include "LocaleText.h"

#include "common/Rounding.h"
#include "platform/TextEncoding.h"

#include <QLocale>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace renditor {

namespace {

enum class DatePart { Day, Month, Year };

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* writeTwoDigits(char* out, std::uint32_t n) { // n < 100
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
    QString separatorOf123;
    std::array<DatePart, 3> dateOrder{DatePart::Day, DatePart::Month, DatePart::Year};
    // The same in UTF-8, for text written as bytes.
    std::string decimalUtf8;
    std::string dateSeparatorUtf8;
    // readPlainDecimal applies: both readings take "." or "," as this locale's
    // decimal separator or group separator (0 where neither mark is the group).
    bool plainDecimals = false;
    char groupMark = 0;
    bool dayMonthYear = true;
};

Conventions build(const QLocale& locale) {
    Conventions c;
    c.locale = locale;
    c.decimal = locale.decimalPoint();
    c.group = locale.groupSeparator();
    c.negative = locale.negativeSign();
    c.positive = locale.positiveSign();
    c.separatorOf123 = QStringLiteral(".");
    for (QChar ch : locale.toString(1.23, 'f', 2)) {
        if (!(ch >= u'0' && ch <= u'9')) {
            c.separatorOf123 = QString(ch);
            break;
        }
    }
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int found = 0;
    std::array<DatePart, 3> order{};
    QString separator;
    bool inSeparator = false, separatorDone = false;
    QChar previous;
    for (QChar ch : format) {
        const bool field = ch == u'd' || ch == u'M' || ch == u'y';
        if (field) {
            if (ch != previous && found < 3) {
                const DatePart part = ch == u'd'   ? DatePart::Day
                                      : ch == u'M' ? DatePart::Month
                                                   : DatePart::Year;
                bool seen = false;
                for (int i = 0; i < found; ++i)
                    seen = seen || order[i] == part;
                if (!seen)
                    order[found++] = part;
            }
            if (inSeparator)
                separatorDone = true;
            inSeparator = false;
        } else if (found >= 1 && !separatorDone) {
            inSeparator = true;
            separator.append(ch);
        }
        previous = ch;
    }
    if (found == 3)
        c.dateOrder = order;
    separator = separator.trimmed();
    // A format that spells the month out (the C locale's "d MMM yyyy") has no
    // numeric separator; the slash is the usual one.
    bool usable = !separator.isEmpty();
    for (QChar ch : separator)
        usable = usable && !ch.isLetterOrNumber();
    c.dateSeparator = usable ? separator : QStringLiteral("/");
    c.decimalUtf8 = c.decimal.toStdString();
    c.dateSeparatorUtf8 = c.dateSeparator.toStdString();
    c.plainDecimals = (c.decimal == u"." || c.decimal == u",") && c.separatorOf123 == c.decimal;
    if (c.group == u"." || c.group == u",")
        c.groupMark = static_cast<char>(c.group[0].unicode());
    c.dayMonthYear = c.dateOrder == std::array{DatePart::Day, DatePart::Month, DatePart::Year};
    return c;
}

// Per thread, so that batch workers never share the cache nor the pin count.
thread_local int pinned = 0; // LocalePin objects alive
// While one is alive: the conventions it took, found without a look-up.
thread_local const Conventions* pinnedConventions = nullptr;

const Conventions& lookUpConventions() {
    thread_local Conventions cached = build(QLocale());
    const QLocale current;
    if (cached.locale != current)
        cached = build(current);
    return cached;
}

const Conventions& conventions() {
    if (const Conventions* pinnedNow = pinnedConventions)
        return *pinnedNow;
    return lookUpConventions();
}

bool isAsciiDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// The 15 significant digits of a finite, non-zero value: digits d1..d15 and the
// decimal exponent of d1.
struct Digits {
    bool negative = false;
    std::string digits; // without trailing zeros, at least one digit
    int exponent = 0;
};

Digits significantDigits(double value) {
    std::array<char, 40> buffer{};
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

void appendPadded(std::string& out, int n, int width) {
    char digits[12];
    out.append(digits, static_cast<std::size_t>(writePadded(digits, n, width) - digits));
}

} // namespace

// The first character that is not a digit in 1.23 as the locale writes it,
// worked out once per locale.
LocalePin::LocalePin() {
    if (pinned++ == 0)
        pinnedConventions = &lookUpConventions(); // up to date before it is pinned
}

LocalePin::~LocalePin() {
    if (--pinned == 0)
        pinnedConventions = nullptr;
}

QString DecimalSeparator() {
    return conventions().separatorOf123;
}

std::optional<double> readNumber(QStringView text) {
    const Conventions& c = conventions();
    text = text.trimmed();
    std::string plain;
    plain.reserve(static_cast<std::size_t>(text.size()) + 2);
    qsizetype i = 0;
    auto startsWith = [&](const QString& token) {
        return !token.isEmpty() && text.mid(i).startsWith(token);
    };
    if (i < text.size() && (text[i] == u'-' || startsWith(c.negative))) {
        plain.push_back('-');
        i += text[i] == u'-' ? 1 : c.negative.size();
    } else if (i < text.size() && (text[i] == u'+' || startsWith(c.positive))) {
        i += text[i] == u'+' ? 1 : c.positive.size();
    }
    bool digits = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i])) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            digits = true;
        } else if (startsWith(c.decimal)) {
            break;
        } else if (startsWith(c.group)) {
            i += c.group.size() - 1;
        } else {
            break;
        }
    }
    if (startsWith(c.decimal)) {
        i += c.decimal.size();
        plain.push_back('.');
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            plain.push_back(static_cast<char>(text[i++].unicode()));
        bool exponentDigits = false;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            exponentDigits = true;
        }
        if (!exponentDigits)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value == 0.0 ? 0.0 : value; // no negative zero
}

std::optional<Date> readDate(QStringView text) {
    const Conventions& c = conventions();
    text = text.trimmed();
    std::array<int, 3> number{};
    std::array<int, 3> width{};
    qsizetype i = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i < text.size() && (text[i] == u'/' || text[i] == u'-' || text[i] == u'.'))
                ++i;
            else if (text.mid(i).startsWith(c.dateSeparator))
                i += c.dateSeparator.size();
            else
                return std::nullopt;
        }
        for (; i < text.size() && isAsciiDigit(text[i]) && width[part] < 5; ++i) {
            number[part] = number[part] * 10 + (text[i].unicode() - u'0');
            ++width[part];
        }
    }
    if (i != text.size())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int part = 0; part < 3; ++part) {
        const int w = width[part];
        switch (c.dateOrder[part]) {
        case DatePart::Day:
            if (w < 1 || w > 2)
                return std::nullopt;
            day = number[part];
            break;
        case DatePart::Month:
            if (w < 1 || w > 2)
                return std::nullopt;
            month = number[part];
            break;
        case DatePart::Year:
            if (w == 2)
                year = number[part] + (number[part] < 30 ? 2000 : 1900);
            else if (w == 4)
                year = number[part];
            else
                return std::nullopt;
            break;
        }
    }
    return Date::fromYmd(year, month, day);
}

std::optional<double> readPlainDecimal(QStringView text) {
    const Conventions& c = conventions();
    if (!c.plainDecimals || text.isEmpty() || text.size() > 40)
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
            // The first reading takes the mark as the decimal or the group separator.
            if (ch != c.decimal[0].unicode() && ch != c.groupMark)
                return std::nullopt;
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

namespace {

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
        fraction.assign(static_cast<std::size_t>(decimals), '0');
    }
    if (trimZeros)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    // A value that rounds to nothing carries no sign.
    if (integer.empty() && fraction.find_first_not_of('0') == std::string::npos)
        negative = false;
    QString text = QString::fromLatin1((negative ? "-" : "") + integer);
    text += conventions().decimal;
    text += QString::fromLatin1(fraction);
    return text;
}

void appendFormatDate(std::string& out, Date date) {
    const std::string& separator = conventions().dateSeparatorUtf8;
    appendPadded(out, date.day(), 2);
    out += separator;
    appendPadded(out, date.month(), 2);
    out += separator;
    appendPadded(out, date.year(), 4);
}

QString formatDate(Date date) {
    std::string text;
    appendFormatDate(text, date);
    return QString::fromUtf8(text);
}

QString formatTimestamp(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

Date today() {
    return fromQDate(QDate::currentDate());
}

Date fromQDate(QDate date) {
    if (!date.isValid())
        return Date{};
    return Date::fromSerial(
        static_cast<std::int32_t>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

} // namespace renditor
