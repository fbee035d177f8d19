#include "Settings.h"

#include "engine/InputRules.h"
#include "settings/StoredNumber.h"

namespace renditor {

const SettingKey Settings::AliquotaTassazione{u"GLOBALI", u"AliquotaTassazione",
                                              InputRules::taxRateAccepted, u"un numero da 0 a 100"};
const SettingKey Settings::ImpostaBollo{u"GLOBALI", u"ImpostaBollo", InputRules::stampDutyAccepted,
                                        u"un numero da 0 a 5"};
const SettingKey Settings::InflazioneAttesa{
    u"GLOBALI", u"InflazioneAttesa", InputRules::inflationAccepted, u"un numero da -50 a 50"};
const SettingKey Settings::Indirizzo{u"QUOTAZIONI", u"Indirizzo"};

Settings::Settings() = default;

SettingValue Settings::value(const SettingKey& key) const {
    const QString section = QString::fromUtf16(key.section), name = QString::fromUtf16(key.name);
    SettingValue value;
    value.text = m_file.ReadFromFile(section, name, QString()).trimmed();
    if (value.text.isEmpty())
        return {};
    // Cut, the value would pass for another: 5,000 zeros and 26 are no 0 %.
    if (m_file.ValueTooLong(section, name)) {
        value.state = SettingValue::State::Bad;
        value.text = FileINI::TooLongValueText(value.text);
        value.reason = QStringLiteral("più di %1 caratteri").arg(FileINI::ReadLength);
        return value;
    }
    if (!key.accepted) {
        value.state = SettingValue::State::Taken;
        return value;
    }
    value.number = readStoredNumber(value.text);
    if (value.number && key.accepted(*value.number)) {
        value.state = SettingValue::State::Taken;
        return value;
    }
    value.number.reset();
    value.state = SettingValue::State::Bad;
    value.reason = QString::fromUtf16(key.expected);
    return value;
}

} // namespace renditor
