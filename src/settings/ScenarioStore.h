#pragma once

#include "settings/FileINI.h"
#include "settings/ScenarioCommissione.h"

#include <QList>
#include <QString>
#include <optional>

namespace renditor {

// The commission scenarios kept in the settings file's section "COMMISSIONI":
// "Scenari" holds their number N, and scenario n (1 to N, in list order) its
// keys Scenario<n>Descrizione, Scenario<n>Percentuale, Scenario<n>Massima and
// Scenario<n>Minima, amounts as number text in the user's locale.
//
// ElencoScenari is the window's copy; the file is the reference, so every add
// or removal ends by loading the list again. Each operation that changes the
// file does so in one replacement of it, so that a failure part-way (a full
// disk, a file made read-only) leaves no scenario half-written or
// half-renumbered; it returns the failure, and the list then holds what the
// file still holds.
class ScenarioStore {
public:
    QList<ScenarioCommissione> ElencoScenari;

    // Loads the list from the file and returns its length. A stored count that
    // is not a whole number from 0 to 32767 counts as 0; an amount that is no
    // number loads as 0; missing scenarios load with an empty name.
    int CaricaScenari();
    // Writes the count and every scenario, overwriting and removing nothing.
    std::optional<FileINI::Error> ScriviScenari();
    // Deletes the keys of as many scenarios as the file's count says.
    std::optional<FileINI::Error> CancellaScenari();
    // The caller has made sure that no scenario bears the name already.
    std::optional<FileINI::Error> AggiungiScenario(const ScenarioCommissione& scenario);
    // Removes every scenario of exactly this name and renumbers the others;
    // nothing happens when no scenario bears it.
    std::optional<FileINI::Error> EliminaScenario(const QString& name);

private:
    static int storedCount(const FileINI::Snapshot& file);
    void addWrites(FileINI::Changes& changes) const;
    static void addDeletions(FileINI::Changes& changes);
};

} // namespace renditor
