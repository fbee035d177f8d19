#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace renditor {

// The language of the windows' texts. Their Italian is the source; a
// translation replaces it when the user's language asks for one and it
// exists. The program's own translations are built into it, where no file on
// disk can damage them; a language it has none of may come as a file
// renditor_LANGUAGE.qm in translationFolders(), which is checked before it is
// loaded: a file that is damaged leaves the windows Italian, with a word on
// standard error. Numbers and dates follow the locale whatever the language;
// the batch never loads a translation.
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

    // The languages built into the program ("en").
    static QStringList builtIn();

    // Loads the chosen translation into the application; true when one was
    // loaded, false when the windows stay Italian.
    bool install();
    // The language loaded, empty for Italian.
    QString language() const { return m_language; }

private:
    // Loads a translation from a file on disk, once it is found sound.
    bool loadChecked(const QString& path);

    QByteArray m_bytes; // of a file from disk, which the translator reads in place
    QTranslator m_translator;
    QString m_language;
    bool m_installed = false;
};

} // namespace renditor
