#pragma once

#include <ostream>

// The locales the locale services are tried under: a comma, a point, the C
// locale, and the native digits and separators of Arabic, Bengali and
// Persian. The decimal separators are CLDR's, which Qt's locale data follow;
// `dateOrder` is the order of day, month and year in the short date.
struct TestLocale {
    const char* qtName;      // for QLocale and LocaleScope
    const char* environment; // for LANG
    const char* decimal;     // UTF-8
    const char* dateOrder;   // "dmy", "mdy" or "ymd"
};

inline constexpr TestLocale TestLocales[] = {
    {"it_IT", "it_IT.UTF-8", ",", "dmy"},
    {"en_US", "en_US.UTF-8", ".", "mdy"},
    {"C", "C.UTF-8", ".", "dmy"},
    {"de_DE", "de_DE.UTF-8", ",", "dmy"},
    {"ar_EG", "ar_EG.UTF-8", "\u066B", "dmy"},
    {"bn_BD", "bn_BD.UTF-8", ".", "dmy"},
    {"fa_IR", "fa_IR.UTF-8", "\u066B", "ymd"},
};

inline void PrintTo(const TestLocale& locale, std::ostream* out) {
    *out << locale.qtName;
}
