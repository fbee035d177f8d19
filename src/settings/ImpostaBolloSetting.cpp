#include "ImpostaBolloSetting.h"

#include "platform/InputRules.h"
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
    setting.m_unreadable = FileINI::unreadable();
    if (setting.m_unreadable)
        return setting;
    setting.m_text =
        FileINI::ReadFromFile(QStringLiteral("GLOBALI"), QStringLiteral("ImpostaBollo"), QString());
    if (setting.m_text.trimmed().isEmpty())
        return setting;
    const auto percent = parse(setting.m_text);
    setting.m_valid = percent.has_value();
    if (percent && *percent > 0)
        setting.m_percent = percent;
    return setting;
}

} // namespace renditor
