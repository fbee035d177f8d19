// The byte-text writers and the fast readers against the QString paths they
// stand in for: the same bytes, the same values, under several locales.
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include "LocaleScope.h"

#include <QString>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

using namespace renditor;

namespace {

// The number text as it was built before it was written as bytes: the digits
// of a 15-significant-digit scientific conversion placed by hand.
std::string referenceNumberText(double value, const std::string& decimal) {
    if (value == 0.0 || !std::isfinite(value))
        return "0";
    std::array<char, 40> buffer{};
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, 14)
                          .ptr;
    const char* p = buffer.data();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string text = negative ? "-" : "";
    if (exponent < -4 || exponent > 14) {
        text += digits[0];
        if (digits.size() > 1)
            text += decimal + digits.substr(1);
        text += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent >= 0) {
        const auto integerCount = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerCount)
            text += digits + std::string(integerCount - digits.size(), '0');
        else
            text += digits.substr(0, integerCount) + decimal + digits.substr(integerCount);
    } else {
        text += '0';
        text += decimal;
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

// A million values that reach every branch: any bit pattern, prices and rates
// with few decimals, halves, and the neighbours of the exponent-form limits.
std::vector<double> awkwardValues() {
    std::mt19937_64 random(17);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1e-5,
                                  -1e-5,
                                  1e-4,
                                  9.99995e-5,
                                  1e15,
                                  -1e15,
                                  1e14,
                                  5e-324,
                                  1.7976931348623157e308,
                                  999999999999999.5,
                                  99999999999999.95,
                                  0.000099999999999999995,
                                  2.5e-16,
                                  123456789012345.6};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    while (values.size() < 1'000'000) {
        double v = 0;
        switch (pick(8)) {
        case 0: // any finite double
            do
                v = std::bit_cast<double>(random());
            while (!std::isfinite(v));
            break;
        case 1: // a price or a rate as typed: a few decimals
            v = static_cast<double>(random() % 100'000'000) / std::pow(10.0, pick(9));
            break;
        case 2: // exact halves at some scale
            v = (static_cast<double>(random() % 1'000'000) + 0.5) * std::pow(10.0, pick(30) - 15);
            break;
        case 3: // around 1e-5 and below
            v = std::ldexp(static_cast<double>(random() >> 11), -53) *
                std::pow(10.0, -pick(12) - 3);
            break;
        case 4: // around 1e15 and above
            v = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, pick(6) + 13);
            break;
        case 5: // results rounded to three decimals
            v = std::nearbyint(std::ldexp(static_cast<double>(random() >> 11), -30) * 1e3) / 1e3;
            break;
        case 6: // rounded to seven decimals and below 1e-4: the exponent form
            v = static_cast<double>(random() % 1000) / 1e7;
            break;
        default: // results rounded to seven decimals
            v = std::nearbyint(std::ldexp(static_cast<double>(random() >> 11), -40) * 1e7) / 1e7;
            break;
        }
        values.push_back(random() & 1 ? -v : v);
    }
    return values;
}

TEST(FastTextTest, NumberTextIsTheSameAsTheDigitByDigitText) {
    const std::vector<double> values = awkwardValues();
    // Arabic has a decimal separator of two bytes.
    for (const char* name : {"it_IT", "en_US", "ar_EG"}) {
        LocaleScope locale(name);
        const std::string decimal = QLocale().decimalPoint().toStdString();
        int mismatches = 0;
        // Exactly the room promised: a sanitized build sees any byte beyond it.
        std::vector<char> room(numberTextBound());
        std::string text = "x";
        for (double v : values) {
            const std::string expected = referenceNumberText(v, decimal);
            const std::string written(room.data(), writeNumberText(room.data(), v));
            text.resize(1);
            appendNumberText(text, v);
            if ((written != expected || text != "x" + expected) && ++mismatches <= 5)
                ADD_FAILURE() << name << " " << expected << " written as " << written;
        }
        EXPECT_EQ(mismatches, 0) << name;
        EXPECT_EQ(numberText(1.5e15), QString::fromStdString(referenceNumberText(1.5e15, decimal)));
    }
}

// What the batch asks of a number field: it reads with "." and "," both taken
// as the locale's decimal point, in every locale.
std::optional<double> leniently(const QString& field) {
    const QString point = QLocale().decimalPoint();
    return readNumber(QString(field).replace(u'.', point).replace(u',', point));
}

TEST(FastTextTest, PlainDecimalsReadAsTheLenientReaderReadsThem) {
    const char* const texts[] = {"95.10",
                                 "95,10",
                                 "0.35",
                                 "80",
                                 "-12.5",
                                 "-0",
                                 "-0.0",
                                 "0000.5",
                                 "1.000",
                                 "1,000",
                                 "1.2.3",
                                 "1,2",
                                 "12.",
                                 ".5",
                                 ",5",
                                 "-",
                                 "",
                                 "+5",
                                 " 5",
                                 "5 ",
                                 "1e5",
                                 "1E-05",
                                 "1.000,5",
                                 "12a",
                                 "123456789012345678901234567890.5",
                                 "0.1000000000000000055511151231257827"};
    // And digits of every length around the 15 that one division reads exactly,
    // the mark anywhere, a sign or not.
    std::mt19937 random(3);
    std::vector<std::string> digits;
    for (int i = 0; i < 20'000; ++i) {
        std::string text = random() % 4 ? "" : "-";
        const int count = 1 + static_cast<int>(random() % 22);
        const int mark = static_cast<int>(random() % (count + 1));
        for (int d = 0; d < count; ++d) {
            if (d == mark && d > 0)
                text += random() % 2 ? '.' : ',';
            text += static_cast<char>('0' + random() % 10);
        }
        digits.push_back(text);
    }
    int read = 0;
    for (const char* name :
         {"it_IT", "en_US", "de_DE", "fr_FR", "de_CH", "C", "ar_EG", "bn_BD", "fa_IR"}) {
        LocaleScope locale(name);
        for (const char* text : texts) {
            const QString field = QString::fromLatin1(text);
            const auto fast = readPlainDecimal(field);
            if (fast) {
                EXPECT_EQ(fast, leniently(field)) << name << " '" << text << "'";
            }
        }
        for (const std::string& text : digits) {
            const QString field = QString::fromStdString(text);
            if (const auto fast = readPlainDecimal(field)) {
                ++read;
                ASSERT_EQ(fast, leniently(field)) << name << " '" << text << "'";
            }
        }
    }
    EXPECT_GT(read, 80'000);
    LocaleScope locale("it_IT");
    EXPECT_EQ(readPlainDecimal(u"95.10"), 95.1);
    EXPECT_EQ(readPlainDecimal(u"-0"), 0.0);
    EXPECT_FALSE(std::signbit(*readPlainDecimal(u"-0")));
    EXPECT_EQ(readPlainDecimal(u"12."), std::nullopt); // left to the lenient reader
}

TEST(FastTextTest, PlainDatesReadAsTheLenientReaderReadsThem) {
    const char* const texts[] = {"24/07/2006", "29/02/2008", "29/02/2007", "31/04/2006",
                                 "00/01/2006", "01/13/2006", "01/01/0099", "01/01/0100",
                                 "1/07/2006",  "24-07-2006", "24/07/06",   "2a/07/2006"};
    for (const char* name : {"it_IT", "en_US", "de_DE", "ja_JP"}) {
        LocaleScope locale(name);
        for (const char* text : texts) {
            const QString field = QString::fromLatin1(text);
            if (const auto fast = readPlainDate(field)) {
                EXPECT_EQ(fast, readDate(field)) << name << " '" << text << "'";
            }
        }
    }
    LocaleScope locale("it_IT");
    EXPECT_EQ(readPlainDate(u"24/07/2006"), Date::fromYmd(2006, 7, 24));
    LocaleScope english("en_US");
    EXPECT_EQ(readPlainDate(u"07/24/2006"), std::nullopt); // month first: not this reader's
}

TEST(FastTextTest, DatesAsBytes) {
    LocaleScope locale("de_DE");
    std::string text;
    appendDateText(text, Date::fromYmd(2006, 7, 24).value());
    text += ' ';
    appendDateText(text, Date());
    EXPECT_EQ(text, "24.07.2006 00:00:00");
}

// Against the QString path: entities replaced, xmlSafe, then UTF-8.
TEST(FastTextTest, XmlTextAsBytesIsTheEscapedQStringInUtf8) {
    const char16_t alphabet[] = {u'a',   u'&',   u'<',   u'>',   u'"',   0x0,    0x9,
                                 0xA,    0xD,    0x1F,   0x7F,   0x80,   0xE8,   0x7FF,
                                 0x800,  0x20AC, 0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF,
                                 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        std::u16string text(random() % 12, u' ');
        for (char16_t& c : text)
            c = random() % 4 ? alphabet[random() % std::size(alphabet)]
                             : static_cast<char16_t>(random() % 0x10000);
        const QString qtext = QString::fromStdU16String(text);
        QString escaped = qtext;
        escaped.replace(u"&"_qs, u"&amp;"_qs)
            .replace(u"<"_qs, u"&lt;"_qs)
            .replace(u">"_qs, u"&gt;"_qs);
        std::string bytes = "x";
        appendXmlText(bytes, qtext);
        std::string expected = "x";
        expected += xmlSafe(escaped).toStdString();
        ASSERT_EQ(bytes, expected) << qtext.toStdString();
    }
}

} // namespace
