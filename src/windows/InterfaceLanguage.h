#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace renditor {

// The language of the windows' texts. Their Italian is the source; a
// translation renditor_LANGUAGE.qm from translationFolders() replaces it when
// the user's language asks for one and it exists. Numbers and dates follow
// the locale whatever the language; the batch never loads a translation.
class InterfaceLanguage {
public:
    InterfaceLanguage() = default;
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // The languages the user asks for, best first, as gettext reads them:
    // the list of LANGUAGE (ignored under the C locale), then the first set
    // of LC_ALL, LC_MESSAGES and LANG; codesets and modifiers dropped
    // ("en_GB.UTF-8" gives "en_GB").
    static QStringList wanted();

    // The translation to load for `wanted`, among the `available` ones
    // ("en", "en_GB"): the first wanted language that is Italian or has one,
    // the country's own before the language's; empty for the Italian source.
    static QString chosen(const QStringList& wanted, const QStringList& available);

    // Loads the chosen translation into the application; true when one was
    // loaded, false when the windows stay Italian.
    bool install();
    // The language loaded, empty for Italian.
    QString language() const { return m_language; }

private:
    QTranslator m_translator;
    QString m_language;
    bool m_installed = false;
};

} // namespace renditor
