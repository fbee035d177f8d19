#pragma once

#include "engine/numerics/DiscountPowers.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace renditor {

// What a batch command line asks for: options anywhere before "--", then the
// input file, the format and optionally UPDATE.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage };

    // Reads the arguments that follow the program's name.
    static CommandLine parse(const QStringList& arguments);
    // The usage text, options and exit statuses included; ends with "\n".
    static QString usage();
    // What --version prints: the release, how the powers are worked out on
    // `path`, the mode and the folders.
    static QString version(PowersPath path);

    Action action = Action::Run;
    QString problem; // for Action::Usage: what was wrong, in a sentence

    QString input;
    QString format;
    bool update = false; // the refresh of trade prices
    QString ignored;     // a third argument other than UPDATE, which the run ignores
    QString output;      // -o: the result's file instead of the data folder's
    bool quiet = false;  // -q: no progress, no summary of rejected lines
    bool strict = false; // --strict: status 3 when lines were rejected
    int jobs = 0;        // -j: threads for the lines; 0: every available core
    // --aliquota: the withholding-tax rate in percent of every line without one
    // of its own; none keeps the standard 12.5 % and writes no rate element.
    std::optional<double> aliquota;
    // --bollo: the stamp duty in percent a year, over the settings file's.
    std::optional<double> bollo;
    // --inflazione: the yearly inflation in percent that linked bonds' index
    // series are projected at, over the settings file's.
    std::optional<double> inflazione;
    // --portafoglio: the bonds' totals, yield and receipts after the last bond.
    bool portafoglio = false;
};

} // namespace renditor
