/*
 * Checks how the environment decides the language of the interface, first as plain lists and then
 * in a real main window. LanguageScope puts LANGUAGE, LC_ALL, LC_MESSAGES and LANG in a known
 * state and restores them afterwards. The first test feeds what wanted() reads from them to
 * chosen(), which picks among the translations on offer. The second goes through install() with a
 * translation file beside the program or without one, then compares captions, accessible names and
 * the error box. There install() has to run before the window is made, so that its texts are
 * looked up with the translation in place.
 */
#include "windows/InterfaceLanguage.h"
#include "windows/frmMain.h"

#include "platform/Toolkit.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

using namespace renditor;

namespace {

// The constructor's arguments, its values array and m_saved follow this order index by index, so a
// change here has to be made in all of them.
const char* const LanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the four variables for the life of a test (nullptr unsets one).
class LanguageScope {
public:
    LanguageScope(const char* language, const char* all, const char* messages, const char* lang) {
        const char* values[] = {language, all, messages, lang};
        for (int i = 0; i < 4; ++i) {
            // qgetenv gives an empty array both for an unset variable and for an empty one. The
            // optional keeps them apart, so that the destructor unsets what was not there before.
            m_saved[i] = qEnvironmentVariableIsSet(LanguageVariables[i])
                             ? std::optional<QByteArray>(qgetenv(LanguageVariables[i]))
                             : std::nullopt;
            if (values[i])
                qputenv(LanguageVariables[i], values[i]);
            else
                qunsetenv(LanguageVariables[i]);
        }
    }
    ~LanguageScope() {
        for (int i = 0; i < 4; ++i)
            if (m_saved[i])
                qputenv(LanguageVariables[i], *m_saved[i]);
            else
                qunsetenv(LanguageVariables[i]);
    }
    // A copy would restore the saved values a second time, possibly over those of a scope opened
    // since.
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::optional<QByteArray> m_saved[4];
};

// Encoding and modifier are dropped on the way to the list: en_GB.ISO-8859-1@euro becomes en_GB,
// which the plain "en" translation then fits. A bare C or POSIX gives an empty list, even with
// LANGUAGE set, while C.UTF-8 leaves "C", which no translation fits. Italian ends the search as
// the source language: it:en stays Italian although "en" is on offer, whereas de:en passes over
// German and takes English.
TEST(InterfaceLanguage, TheUsersLanguagesInGettextsOrderPickTheTranslation) {
    struct Case {
        const char *language, *all, *messages, *lang;
        QStringList wanted;
        const char* chosen; // among "en": empty for the Italian source
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}, ""},
        {nullptr, nullptr, nullptr, "it_IT.UTF-8", {"it_IT"}, ""},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", {"en_US"}, "en"},
        {nullptr, nullptr, nullptr, "en_GB.ISO-8859-1@euro", {"en_GB"}, "en"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE"}, ""}, // no translation fits
        {nullptr, nullptr, nullptr, "C", {}, ""},
        {nullptr, nullptr, nullptr, "C.UTF-8", {"C"}, ""},
        // LC_ALL before LC_MESSAGES before LANG.
        {nullptr, "en_US.UTF-8", "it_IT.UTF-8", "it_IT.UTF-8", {"en_US"}, "en"},
        {nullptr, nullptr, "en_US.UTF-8", "it_IT.UTF-8", {"en_US"}, "en"},
        {nullptr, "it_IT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", {"it_IT"}, ""},
        {nullptr, "", "", "en_US.UTF-8", {"en_US"}, "en"},
        // LANGUAGE's list comes first, the first that fits wins.
        {"de:en", nullptr, nullptr, "it_IT.UTF-8", {"de", "en", "it_IT"}, "en"},
        {"it:en", nullptr, nullptr, "en_US.UTF-8", {"it", "en", "en_US"}, ""},
        {"fr", nullptr, nullptr, "en_US.UTF-8", {"fr", "en_US"}, "en"},
        // ... but not under the C locale, as gettext has it.
        {"en", nullptr, nullptr, "C", {}, ""},
        {"en", "POSIX", nullptr, "it_IT.UTF-8", {}, ""},
    };
    for (const Case& c : cases) {
        // Lives for one pass only, so no row sees the variables of the one before.
        LanguageScope scope(c.language, c.all, c.messages, c.lang);
        const QStringList wanted = InterfaceLanguage::wanted();
        // A lambda, because gtest evaluates the streamed message only when a check fails. An unset
        // variable prints as nothing, since fromLatin1 accepts a null pointer.
        const auto label = [&] {
            return QStringLiteral("LANGUAGE=%1 LC_ALL=%2 LC_MESSAGES=%3 LANG=%4")
                .arg(QString::fromLatin1(c.language), QString::fromLatin1(c.all),
                     QString::fromLatin1(c.messages), QString::fromLatin1(c.lang))
                .toStdString();
        };
        EXPECT_EQ(wanted, c.wanted) << label();
        EXPECT_EQ(InterfaceLanguage::chosen(wanted, {u"en"_qs}), QString::fromLatin1(c.chosen))
            << label();
    }
    // A country's own translation comes before its language's.
    EXPECT_EQ(InterfaceLanguage::chosen({u"en_GB"_qs}, {u"en"_qs, u"en_GB"_qs}), u"en_GB");
    // en_US has no translation of its own here and falls back to "en", not to the other country's
    // en_GB.
    EXPECT_EQ(InterfaceLanguage::chosen({u"en_US"_qs}, {u"en"_qs, u"en_GB"_qs}), u"en");
}

// The built translation, found beside the program, speaks to an English user;
// an Italian one, or an English one without the file, sees the source. The
// numbers keep the locale's notation whatever the language.
TEST(InterfaceLanguage, TheMainWindowSpeaksTheUsersLanguage) {
    const QString built = QFileInfo(QStringLiteral(RENDITOR_PROGRAM)).absolutePath() +
                          QStringLiteral("/translations/renditor_en.qm");
    // Stops the test at once when the translation has not been built, before a missing file can
    // look like a wrong language.
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    struct Case {
        const char* lang;
        bool withFile;
        const char *calculate, *about, *issue, *yields, *frequency;
    } cases[] = {
        {"en_US.UTF-8", true, "&Calculate", "About..", "Issue data", "Yields", "2 - Semi-annual"},
        {"it_IT.UTF-8", true, "&Calcola", "Informazioni su..", "Dati Emissione", "Rendimenti",
         "2 - Semestrale"},
        {"en_US.UTF-8", false, "&Calcola", "Informazioni su..", "Dati Emissione", "Rendimenti",
         "2 - Semestrale"},
    };
    for (const Case& c : cases) {
        // Objects are destroyed in reverse order at the end of a pass: the window first, then the
        // language object, and last the folder with the translation file.
        TempProgramFolder folder;
        if (c.withFile) {
            // QFile::copy does not create the folder it copies into.
            QDir().mkpath(folder.path("translations"));
            ASSERT_TRUE(QFile::copy(built, folder.path("translations/renditor_en.qm")));
        }
        RecordingToolkit desktop;
        LocaleScope numbers("it_IT");
        // Set after the number locale, so that these four variables hold the case's values
        // whatever came before.
        LanguageScope scope(nullptr, nullptr, nullptr, c.lang);
        InterfaceLanguage language;
        // True only for the first case: the Italian user gets false although the file is there,
        // and the last case has no file to install.
        EXPECT_EQ(language.install(), c.withFile && c.lang[0] == 'e') << c.lang;
        frmMain window;
        // The caption includes the ampersand that marks the shortcut key, so a translation that
        // loses or moves it fails here.
        EXPECT_EQ(window.Command1->text(), QString::fromUtf8(c.calculate)) << c.lang;
        EXPECT_EQ(window.Command2->text(), QString::fromUtf8(c.about)) << c.lang;
        EXPECT_EQ(window.Frame1->title(), QString::fromUtf8(c.issue)) << c.lang;
        EXPECT_EQ(window.Frame8->title(), QString::fromUtf8(c.yields)) << c.lang;
        EXPECT_EQ(window.cbxPeriodicita->itemText(1), QString::fromUtf8(c.frequency)) << c.lang;
        // A screen reader hears the fields in the window's language, each by a
        // name of its own.
        QStringList names;
        for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
            const QString name = face ? face->text(QAccessible::Name) : QString();
            // A field without an accessible interface has an empty name and fails as well. Of two
            // fields with the same name, the second one met is reported.
            EXPECT_FALSE(name.isEmpty() || names.contains(name))
                << c.lang << ' ' << field->objectName().toStdString() << ": " << name.toStdString();
            names << name;
        }
        EXPECT_TRUE(names.contains(window.Command1->text() == u"&Calcola" ? u"Data emissione"_qs
                                                                          : u"Issue date"_qs))
            << c.lang << ' ' << names.join(u'|').toStdString();
        // An empty window's check speaks the same language.
        window.Command1->click();
        // Fatal, because the checks below index the first box. The toolkit is new in each pass, so
        // boxes from an earlier language are not counted.
        ASSERT_EQ(desktop.boxes.size(), 1);
        const bool italian = window.Command1->text() == u"&Calcola";
        EXPECT_TRUE(desktop.boxes[0].text.startsWith(italian ? u"Sono stati rilevati 7 errori"_qs
                                                             : u"7 errors were found"_qs))
            << desktop.boxes[0].text.toStdString();
        EXPECT_TRUE(desktop.boxes[0].text.contains(italian ? u" - Data rimborso non valorizzata"_qs
                                                           : u" - Redemption date not given"_qs))
            << desktop.boxes[0].text.toStdString();
        EXPECT_EQ(window.txtCommissioni->text(), u"0");
    }
}

} // namespace
