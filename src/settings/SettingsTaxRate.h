#pragma once

#include <QString>
#include <optional>

namespace renditor {

// The withholding-tax rate the settings file gives a batch run that names
// none: the window's own key, so that both modes tax a bond alike. Beside
// ImpostaBolloSetting, the other rate both modes take from the file.
struct SettingsTaxRate {
    // The percentage, 0 to 100; nothing when the file names none (the run
    // keeps the standard rate and writes no rate element).
    std::optional<double> percent;
    // The file's value is no percentage, or is longer than a value can be
    // read (its beginning, then): the run must not guess one.
    std::optional<QString> invalid;
    // The file is there but cannot be read: the standard rate is used, and
    // the run says so.
    std::optional<QString> unreadable;

    static SettingsTaxRate read();
};

} // namespace renditor
