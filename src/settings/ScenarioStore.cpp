#include "ScenarioStore.h"

#include "settings/FileINI.h"
#include "settings/StoredNumber.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace renditor {

namespace {

const QString Section = QStringLiteral("COMMISSIONI");
const QString CountKey = QStringLiteral("Scenari");

constexpr int MaxScenarios = std::numeric_limits<std::int16_t>::max();

// A scenario's keys in the order they are written.
constexpr std::array<const char*, 4> Fields = {"Descrizione", "Percentuale", "Massima", "Minima"};
using StoredTexts = std::array<QString, Fields.size()>;

QString keyOf(int n, const char* field) {
    return QStringLiteral("Scenario") + QString::number(n) + QLatin1String(field);
}

// The name's default is empty, the amounts' is "0".
QString stored(const FileINI::Snapshot& file, int n, const char* field) {
    const bool name = std::strcmp(field, "Descrizione") == 0;
    return file.ReadFromFile(Section, keyOf(n, field), name ? QString() : QStringLiteral("0"));
}

QString nameOf(const FileINI::Snapshot& file, int n) {
    return stored(file, n, Fields[0]);
}

double amount(const FileINI::Snapshot& file, int n, const char* field) {
    return readStoredNumber(stored(file, n, field)).value_or(0);
}

// Nothing when the count is no whole number from 0 to 32767.
std::optional<int> storedCount(const FileINI::Snapshot& file) {
    const QString text = file.ReadFromFile(Section, CountKey, QStringLiteral("0")).trimmed();
    bool whole = !text.isEmpty();
    for (QChar ch : text)
        whole = whole && ch >= u'0' && ch <= u'9';
    if (!whole)
        return std::nullopt;
    const int count = text.toInt(&whole);
    if (!whole || count > MaxScenarios)
        return std::nullopt;
    return count;
}

ScenarioStore::Failure failure(ScenarioStore::Failure::Kind kind, const QString& reason) {
    return {{reason, FileINI::path()}, kind};
}

// Without a count the numbers of the scenarios are unknown, and a change could
// only overwrite some of them.
ScenarioStore::Failure badCount(const FileINI::Snapshot& file) {
    return failure(ScenarioStore::Failure::Kind::File,
                   QStringLiteral("il numero degli scenari nel file non è valido (Scenari=%1)")
                       .arg(file.ReadFromFile(Section, CountKey, QString())));
}

// What a change refused, else what the file did.
std::optional<ScenarioStore::Failure> outcome(std::optional<ScenarioStore::Failure> refusal,
                                              const std::optional<FileINI::Error>& error) {
    if (refusal)
        return refusal;
    if (error)
        return ScenarioStore::Failure{*error, error->busy ? ScenarioStore::Failure::Kind::Busy
                                                          : ScenarioStore::Failure::Kind::File};
    return std::nullopt;
}

} // namespace

int ScenarioStore::CaricaScenari() {
    const FileINI::Snapshot file;
    m_unreadable = file.unreadable();
    const int count = storedCount(file).value_or(0);
    ElencoScenari.clear();
    ElencoScenari.reserve(count);
    for (int n = 1; n <= count; ++n) {
        ScenarioCommissione s;
        s.Descrizione = nameOf(file, n);
        s.Percentuale = amount(file, n, "Percentuale");
        s.Massima = amount(file, n, "Massima");
        s.Minima = amount(file, n, "Minima");
        ElencoScenari.append(s);
    }
    return count;
}

std::optional<ScenarioStore::Failure>
ScenarioStore::AggiungiScenario(const ScenarioCommissione& scenario) {
    // A longer name would come back cut.
    if (scenario.Descrizione.size() > FileINI::ReadLength)
        return failure(Failure::Kind::NameTooLong,
                       QStringLiteral("il nome supera i %1 caratteri").arg(FileINI::ReadLength));
    std::optional<Failure> refusal;
    const auto error = FileINI::update([&](const FileINI::Snapshot& file,
                                           FileINI::Changes& changes) {
        const auto count = storedCount(file);
        if (!count) {
            refusal = badCount(file);
            return;
        }
        if (*count >= MaxScenarios) {
            refusal = failure(
                Failure::Kind::File,
                QStringLiteral("il file contiene già %1 scenari, il massimo").arg(MaxScenarios));
            return;
        }
        for (int n = 1; n <= *count; ++n) {
            if (nameOf(file, n) == scenario.Descrizione) {
                refusal =
                    failure(Failure::Kind::NameTaken, QStringLiteral("il nome è già nel file"));
                return;
            }
        }
        const int n = *count + 1;
        changes.write(Section, CountKey, QString::number(n));
        changes.write(Section, keyOf(n, "Descrizione"), scenario.Descrizione);
        changes.write(Section, keyOf(n, "Percentuale"), storedNumberText(scenario.Percentuale));
        changes.write(Section, keyOf(n, "Massima"), storedNumberText(scenario.Massima));
        changes.write(Section, keyOf(n, "Minima"), storedNumberText(scenario.Minima));
    });
    CaricaScenari();
    return outcome(refusal, error);
}

// Only the scenarios from the first removed one on are written again: the old
// keys of their numbers go, and the ones left come back under the numbers
// that follow on, each with the texts it had.
std::optional<ScenarioStore::Failure> ScenarioStore::EliminaScenario(const QString& name) {
    bool listed = false;
    for (const ScenarioCommissione& s : ElencoScenari)
        listed = listed || s.Descrizione == name;
    if (!listed)
        return std::nullopt;
    std::optional<Failure> refusal;
    const auto error =
        FileINI::update([&](const FileINI::Snapshot& file, FileINI::Changes& changes) {
            const auto count = storedCount(file);
            if (!count) {
                refusal = badCount(file);
                return;
            }
            int first = 0;
            for (int n = 1; n <= *count && first == 0; ++n)
                if (nameOf(file, n) == name)
                    first = n;
            if (first == 0) {
                refusal =
                    failure(Failure::Kind::Gone, QStringLiteral("lo scenario non è più nel file"));
                return;
            }
            QList<StoredTexts> following;
            for (int n = first + 1; n <= *count; ++n) {
                if (nameOf(file, n) == name)
                    continue;
                StoredTexts texts;
                for (std::size_t f = 0; f < Fields.size(); ++f)
                    texts[f] = stored(file, n, Fields[f]);
                following.append(texts);
            }
            for (int n = first; n <= *count; ++n)
                for (const char* field : Fields)
                    changes.remove(Section, keyOf(n, field));
            changes.write(Section, CountKey, QString::number(first - 1 + following.size()));
            for (int i = 0; i < following.size(); ++i)
                for (std::size_t f = 0; f < Fields.size(); ++f)
                    changes.write(Section, keyOf(first + i, Fields[f]), following[i][f]);
        });
    CaricaScenari();
    return outcome(refusal, error);
}

} // namespace renditor
