#include "ScenarioStore.h"

#include "platform/LocaleText.h"
#include "settings/FileINI.h"

#include <limits>

namespace renditor {

namespace {

const QString Section = QStringLiteral("COMMISSIONI");
const QString CountKey = QStringLiteral("Scenari");

QString keyOf(int n, const char* field) {
    return QStringLiteral("Scenario") + QString::number(n) + QLatin1String(field);
}

double amount(int n, const char* field) {
    return readNumber(FileINI::ReadFromFile(Section, keyOf(n, field), QStringLiteral("0")))
        .value_or(0);
}

} // namespace

int ScenarioStore::storedCount() {
    const QString text = FileINI::ReadFromFile(Section, CountKey, QStringLiteral("0")).trimmed();
    bool whole = !text.isEmpty();
    for (QChar ch : text)
        whole = whole && ch >= u'0' && ch <= u'9';
    if (!whole)
        return 0;
    const int count = text.toInt(&whole);
    return whole && count <= std::numeric_limits<std::int16_t>::max() ? count : 0;
}

int ScenarioStore::CaricaScenari() {
    const int count = storedCount();
    ElencoScenari.clear();
    ElencoScenari.reserve(count);
    for (int n = 1; n <= count; ++n) {
        ScenarioCommissione s;
        s.Descrizione = FileINI::ReadFromFile(Section, keyOf(n, "Descrizione"), QString());
        s.Percentuale = amount(n, "Percentuale");
        s.Massima = amount(n, "Massima");
        s.Minima = amount(n, "Minima");
        ElencoScenari.append(s);
    }
    return count;
}

void ScenarioStore::ScriviScenari() {
    FileINI::WriteToFile(Section, CountKey, QString::number(ElencoScenari.size()));
    for (int i = 0; i < ElencoScenari.size(); ++i) {
        const ScenarioCommissione& s = ElencoScenari[i];
        const int n = i + 1;
        FileINI::WriteToFile(Section, keyOf(n, "Descrizione"), s.Descrizione);
        FileINI::WriteToFile(Section, keyOf(n, "Percentuale"), numberText(s.Percentuale));
        FileINI::WriteToFile(Section, keyOf(n, "Massima"), numberText(s.Massima));
        FileINI::WriteToFile(Section, keyOf(n, "Minima"), numberText(s.Minima));
    }
}

void ScenarioStore::CancellaScenari() {
    const int count = storedCount();
    for (int n = 1; n <= count; ++n)
        for (const char* field : {"Descrizione", "Percentuale", "Massima", "Minima"})
            FileINI::DeleteFromFile(Section, keyOf(n, field));
}

void ScenarioStore::AggiungiScenario(const ScenarioCommissione& scenario) {
    ElencoScenari.append(scenario);
    ScriviScenari();
    CaricaScenari();
}

void ScenarioStore::EliminaScenario(const QString& name) {
    QList<ScenarioCommissione> kept;
    for (const ScenarioCommissione& s : ElencoScenari)
        if (s.Descrizione != name)
            kept.append(s);
    if (kept.size() == ElencoScenari.size())
        return;
    CancellaScenari();
    ElencoScenari = kept;
    ScriviScenari();
    CaricaScenari();
}

} // namespace renditor
