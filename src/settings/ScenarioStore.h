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
// Scenario<n>Minima, amounts as stored number text (settings/StoredNumber.h).
//
// ElencoScenari is the window's copy; the file is the reference, and others
// may change it while the window is open (a hand edit, a second window). So an
// add or a removal reads the section again and makes just its own change on
// what it finds there, in one replacement of the file; the scenarios it does
// not renumber keep their lines as they were, and those it renumbers keep
// their stored texts. Every add or removal ends by loading the list again, so
// that after a failure too the list holds what the file holds.
class ScenarioStore {
public:
    // Why an add or a removal was not made; `path` is the file's, `reason` in
    // Italian for the user.
    struct Failure : FileINI::Error {
        enum class Kind {
            File,        // the file cannot be read or replaced, or holds no usable count
            Busy,        // another program was changing the file all the while
            NameTaken,   // the name was stored meanwhile
            NameTooLong, // longer than the file gives back whole (FileINI::ReadLength)
            Gone,        // no stored scenario bears the name any more
        };
        Kind kind = Kind::File;
    };

    QList<ScenarioCommissione> ElencoScenari;

    // Loads the list from the file and returns its length. A stored count that
    // is not a whole number from 0 to 32767 counts as 0; an amount that is no
    // number loads as 0; missing scenarios load with an empty name. When the
    // file is there but cannot be read the list is empty, and unreadable()
    // says why until the next load.
    int CaricaScenari();
    const std::optional<FileINI::Error>& unreadable() const { return m_unreadable; }

    // Stores the scenario under the number after the file's last one. The
    // caller has made sure that no scenario of the list bears the name; one of
    // the file that does is NameTaken, and nothing is stored. A name the file
    // cannot hold is NameTooLong, before the file is touched.
    std::optional<Failure> AggiungiScenario(const ScenarioCommissione& scenario);
    // Removes from the file every scenario of exactly this name and renumbers
    // those after it; nothing happens when no scenario of the list bears the
    // name, and it is Gone when none of the file does.
    std::optional<Failure> EliminaScenario(const QString& name);

private:
    std::optional<FileINI::Error> m_unreadable;
};

} // namespace renditor
