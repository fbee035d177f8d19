#pragma once

#include "settings/FileINI.h"

#include <QString>
#include <optional>

namespace renditor {

// The stamp duty a year, in percent, that [GLOBALI] ImpostaBollo of the
// settings file names, read as the window and the batch both take it: either
// "." or "," as the decimal separator, 0 to 5. Empty, absent or 0 is no duty.
class ImpostaBolloSetting {
public:
    // Reads the file as it is now.
    static ImpostaBolloSetting read();

    // A text in percent, as the file or a command line writes it; nothing
    // when it is no number or lies outside 0 to 5.
    static std::optional<double> parse(const QString& text);

    // Why the file could not be read; the setting then counts as absent.
    const std::optional<FileINI::Error>& unreadable() const { return m_unreadable; }
    // False when the file names a rate that parse refuses, or one longer than
    // a value can be read.
    bool valid() const { return m_valid; }
    // The rate in force, above 0; nothing when none is.
    std::optional<double> percent() const { return m_percent; }
    // The value as the file holds it, for a message.
    const QString& text() const { return m_text; }

private:
    std::optional<FileINI::Error> m_unreadable;
    bool m_valid = true;
    std::optional<double> m_percent;
    QString m_text;
};

} // namespace renditor
