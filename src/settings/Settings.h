#pragma once

#include "settings/FileINI.h"

#include <QString>
#include <optional>

namespace renditor {

// A key of the settings file the program reads, and what its value must be.
// A feature that reads one more key adds one more of these to Settings.
struct SettingKey {
    const char16_t* section;
    const char16_t* name;
    // A number written by hand (readStoredNumber) that `accepted` takes, and
    // what it must be, for a message; a text when `accepted` is null.
    bool (*accepted)(double) = nullptr;
    const char16_t* expected = nullptr;
};

// What the file says of one key.
struct SettingValue {
    enum class State {
        Absent, // no such key, a blank value, or a file that cannot be read
        Taken,  // a value the key takes
        Bad,    // one it does not take: no number it accepts, or longer than is read
    };
    State state = State::Absent;
    // The value as the file holds it, blanks around aside; of one longer than
    // is read, its first characters and an ellipsis.
    QString text;
    // A number key's value, when taken.
    std::optional<double> number;
    // Why a bad value is not taken, in Italian: "più di 254 caratteri", or
    // what the key's value must be ("un numero da 0 a 100").
    QString reason;
};

// The settings file "renditor.ini" as one reading found it: one for each
// calculation of the window and each batch run, so that every key of it
// comes from the same file, opened once. What a bad value or a file that
// cannot be read means is each mode's to say: the window refuses to
// calculate, the batch falls back to its defaults and says so once.
class Settings {
public:
    // The withholding-tax rate in percent, 0 to 100.
    static const SettingKey AliquotaTassazione;
    // The stamp duty a year in percent, 0 to 5; 0 is none.
    static const SettingKey ImpostaBollo;
    // The yearly inflation in percent, -50 to 50, that inflation-linked bonds'
    // index series are projected at beyond their last known month; 2 when absent.
    static const SettingKey InflazioneAttesa;
    // The address of the quote service, for the batch's UPDATE.
    static const SettingKey Indirizzo;

    // Reads the file now.
    Settings();

    // Why the file is there but cannot be read; every key is then absent.
    const std::optional<FileINI::Error>& unreadable() const { return m_file.unreadable(); }

    SettingValue value(const SettingKey& key) const;

private:
    FileINI::Snapshot m_file;
};

} // namespace renditor
