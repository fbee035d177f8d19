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

double amount(const FileINI::Snapshot& file, int n, const char* field) {
    return readNumber(file.ReadFromFile(Section, keyOf(n, field), QStringLiteral("0"))).value_or(0);
}

} // namespace

int ScenarioStore::storedCount(const FileINI::Snapshot& file) {
    const QString text = file.ReadFromFile(Section, CountKey, QStringLiteral("0")).trimmed();
    bool whole = !text.isEmpty();
    for (QChar ch : text)
        whole = whole && ch >= u'0' && ch <= u'9';
    if (!whole)
        return 0;
    const int count = text.toInt(&whole);
    return whole && count <= std::numeric_limits<std::int16_t>::max() ? count : 0;
}

int ScenarioStore::CaricaScenari() {
    const FileINI::Snapshot file;
    const int count = storedCount(file);
    ElencoScenari.clear();
    ElencoScenari.reserve(count);
    for (int n = 1; n <= count; ++n) {
        ScenarioCommissione s;
        s.Descrizione = file.ReadFromFile(Section, keyOf(n, "Descrizione"), QString());
        s.Percentuale = amount(file, n, "Percentuale");
        s.Massima = amount(file, n, "Massima");
        s.Minima = amount(file, n, "Minima");
        ElencoScenari.append(s);
    }
    return count;
}

void ScenarioStore::addWrites(FileINI::Changes& changes) const {
    changes.write(Section, CountKey, QString::number(ElencoScenari.size()));
    for (int i = 0; i < ElencoScenari.size(); ++i) {
        const ScenarioCommissione& s = ElencoScenari[i];
        const int n = i + 1;
        changes.write(Section, keyOf(n, "Descrizione"), s.Descrizione);
        changes.write(Section, keyOf(n, "Percentuale"), numberText(s.Percentuale));
        changes.write(Section, keyOf(n, "Massima"), numberText(s.Massima));
        changes.write(Section, keyOf(n, "Minima"), numberText(s.Minima));
    }
}

void ScenarioStore::addDeletions(FileINI::Changes& changes) {
    const int count = storedCount(FileINI::Snapshot());
    for (int n = 1; n <= count; ++n)
        for (const char* field : {"Descrizione", "Percentuale", "Massima", "Minima"})
            changes.remove(Section, keyOf(n, field));
}

std::optional<FileINI::Error> ScenarioStore::ScriviScenari() {
    FileINI::Changes changes;
    addWrites(changes);
    return FileINI::apply(changes);
}

std::optional<FileINI::Error> ScenarioStore::CancellaScenari() {
    FileINI::Changes changes;
    addDeletions(changes);
    return FileINI::apply(changes);
}

std::optional<FileINI::Error> ScenarioStore::AggiungiScenario(const ScenarioCommissione& scenario) {
    ElencoScenari.append(scenario);
    auto failure = ScriviScenari();
    CaricaScenari();
    return failure;
}

// The old keys go and the renumbered list comes in the same replacement.
std::optional<FileINI::Error> ScenarioStore::EliminaScenario(const QString& name) {
    QList<ScenarioCommissione> kept;
    for (const ScenarioCommissione& s : ElencoScenari)
        if (s.Descrizione != name)
            kept.append(s);
    if (kept.size() == ElencoScenari.size())
        return std::nullopt;
    FileINI::Changes changes;
    addDeletions(changes);
    ElencoScenari = kept;
    addWrites(changes);
    auto failure = FileINI::apply(changes);
    CaricaScenari();
    return failure;
}

} // namespace renditor
