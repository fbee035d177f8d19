#include "ImpostaBolloSetting.h"

#include "engine/InputRules.h"
#include "platform/LocaleText.h"

namespace renditor {

std::optional<double> ImpostaBolloSetting::parse(const QString& text) {
    const auto percent = readSettingsRate(text);
    if (!percent || !InputRules::stampDutyAccepted(*percent))
        return std::nullopt;
    return percent;
}

ImpostaBolloSetting ImpostaBolloSetting::read() {
    ImpostaBolloSetting setting;
    const FileINI::Snapshot file;
    setting.m_unreadable = file.unreadable();
    if (setting.m_unreadable)
        return setting;
    const QString section = QStringLiteral("GLOBALI"), key = QStringLiteral("ImpostaBollo");
    setting.m_text = file.ReadFromFile(section, key, QString());
    if (setting.m_text.trimmed().isEmpty())
        return setting;
    if (file.ValueTooLong(section, key)) {
        setting.m_valid = false;
        setting.m_text = FileINI::TooLongValueText(setting.m_text);
        return setting;
    }
    const auto percent = parse(setting.m_text);
    setting.m_valid = percent.has_value();
    if (percent && *percent > 0)
        setting.m_percent = percent;
    return setting;
}

} // namespace renditor
