#include "SettingsTaxRate.h"

#include "engine/InputRules.h"
#include "platform/LocaleText.h"
#include "settings/FileINI.h"

namespace renditor {

SettingsTaxRate SettingsTaxRate::read() {
    SettingsTaxRate result;
    const FileINI::Snapshot file;
    if (const auto& failure = file.unreadable()) {
        result.unreadable = failure->path + QStringLiteral(" (") + failure->reason + u')';
        return result;
    }
    const QString section = QStringLiteral("GLOBALI"), key = QStringLiteral("AliquotaTassazione");
    const QString text = file.ReadFromFile(section, key, {}).trimmed();
    if (text.isEmpty())
        return result;
    if (file.ValueTooLong(section, key)) {
        result.invalid = FileINI::TooLongValueText(text);
        return result;
    }
    // "." and "," both separate the decimals, as the window reads the key.
    const auto percent = readSettingsRate(text);
    if (percent && InputRules::taxRateAccepted(*percent))
        result.percent = *percent;
    else
        result.invalid = text;
    return result;
}

} // namespace renditor
