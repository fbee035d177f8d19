#include "platform/LocaleText.h"
#include "platform/Clock.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "TestLocales.h"

#include <QString>
#include <cctype>
#include <cstddef>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

using namespace renditor;

namespace {

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

// A case's name in the test's name: its place, its locale and its text, each
// mark spelt out, as a test name takes letters, digits and "_" only.
std::string caseName(std::size_t index, const char* locale, const char* text) {
    std::string name = std::to_string(index) + '_' + locale + '_';
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case ',':
            name += "virgola";
            break;
        case '.':
            name += "punto";
            break;
        case '-':
            name += "meno";
            break;
        case '+':
            name += "piu";
            break;
        case '/':
            name += "barra";
            break;
        case ' ':
            name += "spazio";
            break;
        default:
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : 'x';
        }
    }
    return name;
}

struct NumberCase {
    const char* locale;
    const char* text;
    std::optional<double> expected;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.locale << " \"" << c.text << '"';
}

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsAsTheLocaleWritesNumbers) {
    const NumberCase& c = GetParam();
    LocaleScope locale(c.locale);
    EXPECT_EQ(readNumber(QString::fromUtf8(c.text)), c.expected)
        << c.locale << " '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    ItalianAndEnglish, ReadNumberTest,
    ::testing::Values(
        NumberCase{"it_IT", "99,5", 99.5}, NumberCase{"it_IT", " -99,5 ", -99.5},
        NumberCase{"it_IT", "+3", 3.0},
        // The group separator is accepted anywhere in the integer part.
        NumberCase{"it_IT", "101.2", 1012.0}, NumberCase{"it_IT", "1.000,50", 1000.5},
        NumberCase{"it_IT", "1.000", 1000.0}, NumberCase{"it_IT", "1E-05", 1e-05},
        NumberCase{"it_IT", "2,5e+3", 2500.0}, NumberCase{"it_IT", ",5", 0.5},
        NumberCase{"it_IT", "5,", 5.0}, NumberCase{"it_IT", "1,000.5", std::nullopt},
        NumberCase{"it_IT", "1,2,3", std::nullopt}, NumberCase{"it_IT", "", std::nullopt},
        NumberCase{"it_IT", "   ", std::nullopt}, NumberCase{"it_IT", "abc", std::nullopt},
        NumberCase{"it_IT", "12a", std::nullopt}, NumberCase{"it_IT", "-", std::nullopt},
        NumberCase{"it_IT", "1E", std::nullopt}, NumberCase{"it_IT", "1e999", std::nullopt},
        NumberCase{"it_IT", "- 5", std::nullopt}, NumberCase{"en_US", "99.5", 99.5},
        NumberCase{"en_US", "99,5", 995.0}, NumberCase{"en_US", "1,000.50", 1000.5},
        NumberCase{"en_US", "1.000,50", std::nullopt}, NumberCase{"en_US", "-0", 0.0}),
    [](const auto& info) { return caseName(info.index, info.param.locale, info.param.text); });

struct DateCase {
    const char* locale;
    const char* text;
    std::optional<Date> expected;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.locale << " \"" << c.text << '"';
}

class ReadDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadDateTest, ReadsInTheLocalesOrder) {
    const DateCase& c = GetParam();
    LocaleScope locale(c.locale);
    const auto read = readDate(QString::fromUtf8(c.text));
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.locale << " '" << c.text << "'";
    if (read) {
        EXPECT_EQ(*read, *c.expected) << c.locale << " '" << c.text << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(ItalianAndEnglish, ReadDateTest,
                         ::testing::Values(DateCase{"it_IT", "15/03/2006", ymd(2006, 3, 15)},
                                           DateCase{"it_IT", "5/3/2006", ymd(2006, 3, 5)},
                                           DateCase{"it_IT", "15-03-2006", ymd(2006, 3, 15)},
                                           DateCase{"it_IT", "15.03.2006", ymd(2006, 3, 15)},
                                           DateCase{"it_IT", "15/03/06", ymd(2006, 3, 15)},
                                           DateCase{"it_IT", "15/03/29", ymd(2029, 3, 15)},
                                           DateCase{"it_IT", "15/03/30", ymd(1930, 3, 15)},
                                           DateCase{"it_IT", " 15/03/2006 ", ymd(2006, 3, 15)},
                                           DateCase{"it_IT", "29/02/2008", ymd(2008, 2, 29)},
                                           DateCase{"it_IT", "31/02/2006", std::nullopt},
                                           DateCase{"it_IT", "15/13/2006", std::nullopt},
                                           DateCase{"it_IT", "15/03/206", std::nullopt},
                                           DateCase{"it_IT", "15/03/0099", std::nullopt},
                                           DateCase{"it_IT", "15/03/0100", ymd(100, 3, 15)},
                                           DateCase{"it_IT", "15/03", std::nullopt},
                                           DateCase{"it_IT", " ", std::nullopt},
                                           DateCase{"it_IT", "15/03/2006x", std::nullopt},
                                           DateCase{"it_IT", "015/03/2006", std::nullopt},
                                           DateCase{"en_US", "03/15/2006", ymd(2006, 3, 15)},
                                           DateCase{"en_US", "15/03/2006", std::nullopt},
                                           DateCase{"de_DE", "15.03.2006", ymd(2006, 3, 15)},
                                           DateCase{"ja_JP", "2006/03/15", ymd(2006, 3, 15)},
                                           DateCase{"C", "15/03/2006", ymd(2006, 3, 15)}),
                         [](const auto& info) {
                             return caseName(info.index, info.param.locale, info.param.text);
                         });

// A field written under either convention reads as the same value.
TEST(LocaleTextTest, EitherMarkReadsAsTheDecimalSeparator) {
    for (const char* name : {"it_IT", "en_US", "C"}) {
        LocaleScope locale(name);
        EXPECT_EQ(readNumber(normalizeDecimal(QStringLiteral("12,5"))), 12.5) << name;
        EXPECT_EQ(readNumber(normalizeDecimal(QStringLiteral("12.5"))), 12.5) << name;
        EXPECT_EQ(readNumber(normalizeDecimal(QStringLiteral("1.2,5"))), std::nullopt) << name;
    }
}

// The services a window and the batch ask for, in locales of several scripts:
// the separator is the locale's own, never one of its digits; the numbers
// written keep ASCII digits and read back; a field read under either
// convention.
class LocaleServicesTest : public ::testing::TestWithParam<TestLocale> {};

TEST_P(LocaleServicesTest, SeparatorAndNumbers) {
    const TestLocale& row = GetParam();
    LocaleScope locale(row.qtName);
    const QString decimal = QString::fromUtf8(row.decimal);
    EXPECT_EQ(DecimalSeparator(), decimal);
    struct Written {
        double value;
        const char* integer;
        const char* rest; // after the separator
    };
    for (const Written& w : {Written{1234.5, "1234", "5"}, Written{-0.045, "-0", "045"},
                             Written{1.5e-05, "1", "5E-05"}}) {
        const QString text = QString::fromLatin1(w.integer) + decimal + QString::fromLatin1(w.rest);
        EXPECT_EQ(numberText(w.value), text);
        EXPECT_EQ(readNumber(text), w.value) << text.toStdString();
    }
    EXPECT_EQ(numberText(100), u"100");
    EXPECT_EQ(formatNumber(4.0, u"##.##0"), u"4"_qs + decimal + u"000"_qs);
    for (const char* either : {"98.5", "98,5"}) {
        EXPECT_EQ(readNumber(normalizeDecimal(QString::fromLatin1(either))), 98.5) << either;
        EXPECT_EQ(readPlainDecimal(QString::fromLatin1(either)), 98.5) << either;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleServicesTest, ::testing::ValuesIn(TestLocales),
                         [](const auto& info) { return std::string(info.param.qtName); });

TEST(LocaleTextTest, NumberTextUnderItalianAndEnglishLocales) {
    struct Case {
        double value;
        const char* italian;
        const char* english;
    };
    const Case cases[] = {
        {0.045, "0,045", "0.045"},
        {4.5, "4,5", "4.5"},
        {-99.5, "-99,5", "-99.5"},
        {1000.0, "1000", "1000"},
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1e-05, "1E-05", "1E-05"},
        {0.0001, "0,0001", "0.0001"},
        {1.5e15, "1,5E+15", "1.5E+15"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {0.1 + 0.2, "0,3", "0.3"}, // 15 significant digits
        {2.0 / 3.0, "0,666666666666667", "0.666666666666667"},
        {1.23456789e-200, "1,23456789E-200", "1.23456789E-200"},
        {9.999999999999999e14, "1E+15", "1E+15"},
    };
    for (const Case& c : cases) {
        {
            LocaleScope locale("it_IT");
            EXPECT_EQ(numberText(c.value), QString::fromUtf8(c.italian));
        }
        LocaleScope locale("en_US");
        EXPECT_EQ(numberText(c.value), QString::fromUtf8(c.english));
    }
}

TEST(LocaleTextTest, PatternsRoundHalvesAwayFromZeroAndDropTheZeroIntegerDigit) {
    LocaleScope locale("it_IT");
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {4.125, "##.##0", "4,125"},       {0.25, "##.##0", ",250"},
        {4.5, "##.##0", "4,500"},         {-25.125, "##.##0", "-25,125"},
        {1.0005, "##.##0", "1,001"},      {-0.0001, "##.##0", ",000"},
        {10234.567, "##.#0", "10234,57"}, {9984.938003, "##.#0", "9984,94"},
        {0.995, "##.#0", "1,00"},         {123456789.0, "##.##0", "123456789,000"},
        {1.23, "#.###", "1,23"},          {0.0, "##.##0", ",000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

TEST(LocaleTextTest, DatesAreWrittenWithAFourDigitYear) {
    {
        LocaleScope locale("it_IT");
        EXPECT_EQ(dateText(ymd(2006, 7, 24)), u"24/07/2006");
        EXPECT_EQ(dateText(Date()), u"00:00:00");
        EXPECT_EQ(DecimalSeparator(), u",");
    }
    {
        LocaleScope locale("en_US");
        EXPECT_EQ(dateText(ymd(2006, 7, 24)), u"07/24/2006");
        EXPECT_EQ(DecimalSeparator(), u".");
    }
    {
        LocaleScope locale("de_DE");
        EXPECT_EQ(dateText(ymd(2006, 7, 24)), u"24.07.2006");
    }
    LocaleScope locale("C");
    EXPECT_EQ(dateText(ymd(2006, 7, 24)), u"24/07/2006");
    EXPECT_EQ(formatTimestamp(QDateTime(QDate(2006, 7, 24), QTime(15, 30, 12))), u"20060724153012");
}

TEST(LocaleTextTest, QtDatesMapOntoTheSerialScale) {
    EXPECT_EQ(fromQDate(QDate(2006, 7, 24)), ymd(2006, 7, 24));
    EXPECT_EQ(fromQDate(QDate(1899, 12, 30)), Date());
}

// The system clock answers unless a test has set the day; a day set is the
// answer on every thread until it is reset.
TEST(LocaleTextTest, TodayIsTheSystemClocksUnlessSet) {
    const Date before = fromQDate(QDate::currentDate());
    const Date read = today();
    const Date after = fromQDate(QDate::currentDate());
    EXPECT_TRUE(read == before || read == after);

    Clock::setToday(ymd(2024, 2, 29));
    Date onAnotherThread;
    std::thread([&] { onAnotherThread = today(); }).join();
    EXPECT_EQ(onAnotherThread, ymd(2024, 2, 29));
    Clock::reset();
    EXPECT_NE(today(), ymd(2024, 2, 29));
}

} // namespace
