#include "settings/StoredNumber.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "TestLocales.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace renditor;

namespace {

class StoredNumberTest : public ::testing::TestWithParam<TestLocale> {};

} // namespace

// A number written by hand reads alike in every locale: a point or a comma
// is the decimal separator, never a group one, and the locale's own
// separator is one too; every other shape is refused rather than guessed at.
TEST_P(StoredNumberTest, ReadsAlikeInEveryLocale) {
    LocaleScope locale(GetParam().qtName);
    const QString own = QString::fromUtf8(GetParam().decimal);
    struct Case {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {u"12,5"_qs, 12.5},
        {u" 0.2 "_qs, 0.2},
        {u"0,19"_qs, 0.19},
        {u"26"_qs, 26},
        {u"+26"_qs, 26},
        {u"-5"_qs, -5},
        {u"5."_qs, 5},
        {u",5"_qs, 0.5},
        {u"1E-05"_qs, 1e-5},
        {u"2,5e2"_qs, 250},
        {u"12"_qs + own + u"5"_qs, 12.5},
        {u"dodici"_qs, std::nullopt},
        {u""_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {u"-"_qs, std::nullopt},
        {u","_qs, std::nullopt},
        {u"1.000,5"_qs, std::nullopt},
        {u"1,000.5"_qs, std::nullopt},
        {u"1 000"_qs, std::nullopt},
        {u"12,5%"_qs, std::nullopt},
        {u"1E"_qs, std::nullopt},
        {u"1e400"_qs, std::nullopt},
        {u"٢٦"_qs, std::nullopt}, // Arabic-Indic digits: the file keeps ASCII ones
    };
    for (const Case& c : cases)
        EXPECT_EQ(readStoredNumber(c.text), c.value) << c.text.toStdString();
}

// What the program stores reads back as the same number in every locale.
TEST_P(StoredNumberTest, WhatIsStoredReadsBack) {
    LocaleScope locale(GetParam().qtName);
    for (double value : {0.19, 12.5, 25.0, 1234567.25, 1.5e-5, 0.0})
        EXPECT_EQ(readStoredNumber(storedNumberText(value)), value)
            << storedNumberText(value).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, StoredNumberTest, ::testing::ValuesIn(TestLocales),
                         [](const auto& info) { return std::string(info.param.qtName); });
