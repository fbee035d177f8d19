#include "windows/InterfaceLanguage.h"
#include "windows/frmAbout.h"
#include "windows/frmCommissioni.h"
#include "windows/frmMain.h"

#include "platform/Toolkit.h"

#include "EnvironmentScope.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempFolder.h"
#include "TempProgramFolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace renditor;

namespace {

// The four variables the language comes from, for the life of a test (a null
// value unsets one).
struct LanguageScope : EnvironmentScope {
    LanguageScope(const char* language, const char* all, const char* messages, const char* lang)
        : EnvironmentScope({{"LANGUAGE", language},
                            {"LC_ALL", all},
                            {"LC_MESSAGES", messages},
                            {"LANG", lang}}) {}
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

// The translation built into the program speaks to an English user, with no
// file anywhere; an Italian one, or one of no language, sees the source. The
// numbers keep the locale's notation whatever the language.
TEST(InterfaceLanguage, TheMainWindowSpeaksTheUsersLanguage) {
    EXPECT_EQ(InterfaceLanguage::builtIn(), QStringList{u"en"_qs});
    struct Case {
        const char* lang;
        const char *calculate, *about, *issue, *yields, *frequency;
    } cases[] = {
        {"en_US.UTF-8", "&Calculate", "About..", "Issue data", "Yields", "2 - Semi-annual"},
        {"it_IT.UTF-8", "&Calcola", "Informazioni su..", "Dati Emissione", "Rendimenti",
         "2 - Semestrale"},
        {"C.UTF-8", "&Calcola", "Informazioni su..", "Dati Emissione", "Rendimenti",
         "2 - Semestrale"},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        RecordingToolkit desktop;
        LocaleScope numbers("it_IT");
        LanguageScope scope(nullptr, nullptr, nullptr, c.lang);
        InterfaceLanguage language;
        EXPECT_EQ(language.install(), c.lang[0] == 'e') << c.lang;
        frmMain window;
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
            EXPECT_FALSE(name.isEmpty() || names.contains(name))
                << c.lang << ' ' << field->objectName().toStdString() << ": " << name.toStdString();
            names << name;
        }
        EXPECT_TRUE(names.contains(window.Command1->text() == u"&Calcola" ? u"Data emissione"_qs
                                                                          : u"Issue date"_qs))
            << c.lang << ' ' << names.join(u'|').toStdString();
        // An empty window's check speaks the same language.
        window.Command1->click();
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

// What the program writes on its standard error while `action` runs.
template <typename Action> QString standardErrorOf(Action action) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    TempFolder folder;
    const QByteArray captured = QFile::encodeName(folder.path("stderr"));
    const int file = ::open(captured.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::dup2(file, 2);
    ::close(file);
    action();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return QString::fromLocal8Bit(folder.read("stderr"));
}

// 200 bytes of the file changed, where and to what a seed says.
QByteArray changed(QByteArray bytes, unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 200; ++i)
        bytes[qsizetype(random() % std::uint32_t(bytes.size()))] = char(random() & 0xff);
    return bytes;
}

QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, 0);
    for (char& b : bytes)
        b = char(random() & 0xff);
    return bytes;
}

// A translation on disk, for a language the program has none of built in, is
// read only once it is found sound: damaged anyhow (cut short, bytes changed,
// empty, random), it never crashes the windows, which stay Italian, and the
// program says which file and why on standard error. The sound file, the
// built-in English under another name, speaks.
TEST(InterfaceLanguage, ADamagedTranslationOnDiskLeavesTheWindowsItalian) {
    QFile builtIn(u":/renditor/translations/renditor_en.qm"_qs);
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    const QByteArray sound = builtIn.readAll();
    ASSERT_GT(sound.size(), 1000);
    struct Case {
        std::string what;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"vuoto", {}},
        {"la sola firma", sound.left(16)},
        {"casuale", randomBytes(sound.size(), 1)},
        {"casuale dopo la firma", sound.left(16) + randomBytes(4096, 2)},
    };
    for (const qsizetype cut : {qsizetype(10), qsizetype(100), sound.size() / 2, sound.size() - 1})
        cases.push_back({"troncato a " + std::to_string(cut), sound.left(cut)});
    for (unsigned seed = 1; seed <= 8; ++seed)
        cases.push_back({"200 byte cambiati, seme " + std::to_string(seed), changed(sound, seed)});
    cases.push_back({"integro", sound});

    TempProgramFolder folder;
    const QString path = folder.path("translations/renditor_de.qm");
    LanguageScope scope(nullptr, nullptr, nullptr, "de_DE.UTF-8");
    LocaleScope numbers("it_IT");
    RecordingToolkit desktop;
    for (const Case& c : cases) {
        const bool intact = c.bytes == sound;
        folder.write("translations/renditor_de.qm", c.bytes);
        InterfaceLanguage language;
        bool installed = false;
        const QString said = standardErrorOf([&] { installed = language.install(); });
        EXPECT_EQ(installed, intact) << c.what;
        EXPECT_EQ(language.language(), intact ? u"de"_qs : QString()) << c.what;
        if (intact) {
            EXPECT_TRUE(said.isEmpty()) << c.what << ": " << said.toStdString();
        } else {
            EXPECT_TRUE(said.startsWith(u"renditor: la traduzione "_qs + path +
                                        u" non è utilizzabile ("_qs))
                << c.what << ": " << said.toStdString();
            EXPECT_TRUE(said.endsWith(u"le finestre restano in italiano\n"_qs))
                << c.what << ": " << said.toStdString();
        }
        // Every text of every window is asked of the translator.
        frmMain window;
        frmCommissioni commissions;
        frmAbout about;
        EXPECT_EQ(window.Command1->text(), intact ? u"&Calculate"_qs : u"&Calcola"_qs) << c.what;
        EXPECT_EQ(commissions.windowTitle().isEmpty(), false) << c.what;
    }
}

} // namespace
