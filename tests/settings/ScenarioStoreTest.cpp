#include "settings/ScenarioStore.h"
#include "settings/FileINI.h"

#include "FileSizeLimit.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "Succeeded.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

// Members are built in the order of declaration: the temporary program folder is in place before
// the store is constructed and outlives it. The it_IT locale comes last, but still before a test's
// body, so amounts are written with a comma unless a test opens another LocaleScope.
class ScenarioStoreTest : public ::testing::Test {
protected:
    ScenarioStoreTest() : m_locale("it_IT") {}

    // In list order, so that a comparison also catches scenarios that changed places.
    QStringList names() const {
        QStringList list;
        for (const ScenarioCommissione& s : store.ElencoScenari)
            list.append(s.Descrizione);
        return list;
    }
    QByteArray file() const { return folder.read("renditor.ini"); }

    TempProgramFolder folder;
    ScenarioStore store;

private:
    LocaleScope m_locale;
};

TEST_F(ScenarioStoreTest, NothingStoredGivesAnEmptyList) {
    // No settings file exists yet; the next two cases have the file without the section, then the
    // section without the count. All three load as 0.
    EXPECT_EQ(store.CaricaScenari(), 0);
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=12,5\n");
    EXPECT_EQ(store.CaricaScenari(), 0);
    folder.write("renditor.ini", "[COMMISSIONI]\nAltro=1\n");
    EXPECT_EQ(store.CaricaScenari(), 0);
    EXPECT_TRUE(store.ElencoScenari.isEmpty());
}

TEST_F(ScenarioStoreTest, AddingWritesTheKeysInOrderAsLocaleNumberText) {
    // The initializer gives the name, the percentage, the minimum and then the maximum, while the
    // file has Massima before Minima: 5 ends up in Scenario1Minima and 25 in Scenario1Massima.
    store.AggiungiScenario({u"Base"_qs, 0.19, 5, 25});
    store.AggiungiScenario({u"base"_qs, 0.5, 0, 12.5}); // another name: case counts
    EXPECT_EQ(file(), "[COMMISSIONI]\n"
                      "Scenari=2\n"
                      "Scenario1Descrizione=Base\n"
                      "Scenario1Percentuale=0,19\n"
                      "Scenario1Massima=25\n"
                      "Scenario1Minima=5\n"
                      "Scenario2Descrizione=base\n"
                      "Scenario2Percentuale=0,5\n"
                      "Scenario2Massima=12,5\n"
                      "Scenario2Minima=0\n");
    EXPECT_EQ(names(), (QStringList{u"Base"_qs, u"base"_qs}));
    // No CaricaScenari() was called: adding brings the list up to date by itself.
    EXPECT_EQ(store.ElencoScenari[0], (ScenarioCommissione{u"Base"_qs, 0.19, 5, 25}));
}

TEST_F(ScenarioStoreTest, AmountsUnderAnEnglishLocale) {
    // Takes over from the fixture's it_IT until the test ends.
    LocaleScope english("en_GB");
    store.AggiungiScenario({u"Base"_qs, 0.19, 5.5, 25});
    EXPECT_TRUE(file().contains("Scenario1Percentuale=0.19\n"));
    EXPECT_TRUE(file().contains("Scenario1Minima=5.5\n"));
    EXPECT_EQ(store.ElencoScenari[0], (ScenarioCommissione{u"Base"_qs, 0.19, 5.5, 25}));
}

// The file records no locale: in every locale a single "," or "." is the
// decimal separator and there is no grouping, so that "0.19" is never read as
// 19 nor "1.000" as 1000. A save writes its own scenario in the user's locale
// and leaves the texts of the others as they were.
TEST_F(ScenarioStoreTest, AmountsReadAlikeInEveryLocaleAndOnlyTheNewOneIsWritten) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks around a number are ignored, as in " -2,5 ", but one inside it, as in "1 000", makes
    // it no number. "1e999" is beyond what a double holds and loads as 0, not as infinity.
    const Case cases[] = {
        {"0.19", 0.19},
        {"0,19", 0.19},
        {"1.000", 1},
        {"1,000", 1},
        {"25", 25},
        {" -2,5 ", -2.5},
        {"+7.", 7},
        {"1E-05", 1e-05},
        {"1,5E+15", 1.5e15},
        // No number, which loads as 0: grouped digits, and what is no decimal.
        {"1.000,5", 0},
        {"1,000.5", 0},
        {"1 000", 0},
        {"0,1,9", 0},
        {"12%", 0},
        {"inf", 0},
        {"0x10", 0},
        {"1e999", 0},
        {",", 0},
    };
    struct Locale {
        const char* name;
        QByteArray written; // the new scenario's lines
    };
    // 1.5e15 is written with an exponent in both locales, so the separator is the one difference
    // between the two texts.
    const Locale locales[] = {
        {"it_IT", "Scenario2Descrizione=Nuovo\nScenario2Percentuale=0,19\n"
                  "Scenario2Massima=1,5E+15\nScenario2Minima=5,5\n"},
        {"C", "Scenario2Descrizione=Nuovo\nScenario2Percentuale=0.19\n"
              "Scenario2Massima=1.5E+15\nScenario2Minima=5.5\n"},
    };
    const ScenarioCommissione added{u"Nuovo"_qs, 0.19, 5.5, 1.5e15};
    for (const Locale& locale : locales) {
        LocaleScope scope(locale.name);
        for (const Case& c : cases) {
            const QByteArray stored =
                QByteArray("[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Base\n"
                           "Scenario1Percentuale=") +
                c.text + "\nScenario1Massima=" + c.text + "\nScenario1Minima=" + c.text + "\n";
            folder.write("renditor.ini", stored);
            // The store still holds the two scenarios of the round before; loading replaces them,
            // since the first entry must have this round's value.
            ASSERT_EQ(store.CaricaScenari(), 1);
            const ScenarioCommissione& s = store.ElencoScenari[0];
            EXPECT_DOUBLE_EQ(s.Percentuale, c.value) << locale.name << " " << c.text;
            EXPECT_DOUBLE_EQ(s.Massima, c.value) << locale.name << " " << c.text;
            EXPECT_DOUBLE_EQ(s.Minima, c.value) << locale.name << " " << c.text;

            ASSERT_TRUE(succeeded(store.AggiungiScenario(added)));
            // The old scenario's lines are expected exactly as written by hand, even a text such
            // as "12%" that loads as 0. Writing the loaded values back would turn it into "0" and
            // lose what the user typed.
            QByteArray expected = stored + locale.written;
            // Matches the count alone: the numbered keys begin with "Scenario", not "Scenari=".
            expected.replace("Scenari=1", "Scenari=2");
            EXPECT_EQ(file(), expected) << locale.name << " " << c.text;
            ASSERT_EQ(store.ElencoScenari.size(), 2);
            EXPECT_DOUBLE_EQ(store.ElencoScenari[0].Percentuale, c.value);
            EXPECT_EQ(store.ElencoScenari[1], added) << locale.name;
        }
    }
}

// A locale whose decimal separator is neither "," nor "." writes a ".", which
// every locale reads.
TEST_F(ScenarioStoreTest, ADecimalSeparatorOfAnotherScriptIsStoredAsAPoint) {
    LocaleScope arabic("ar_EG");
    ASSERT_TRUE(succeeded(store.AggiungiScenario({u"Base"_qs, 0.19, 5, 2.5})));
    EXPECT_TRUE(file().contains("Scenario1Percentuale=0.19\nScenario1Massima=2.5\n"));
    // Read back under a locale that writes a comma, to show that the stored point does not depend
    // on the locale that wrote it.
    LocaleScope italian("it_IT");
    store.CaricaScenari();
    EXPECT_EQ(store.ElencoScenari[0], (ScenarioCommissione{u"Base"_qs, 0.19, 5, 2.5}));
}

TEST_F(ScenarioStoreTest, RemovingTheMiddleScenarioRenumbersTheRest) {
    for (const char* name : {"A", "B", "C"})
        store.AggiungiScenario({QString::fromLatin1(name), 1, 2, 3});
    store.EliminaScenario(u"B"_qs);
    // C has taken number 2, and no key numbered 3 is left behind, though with a count of 2 it
    // would not be read.
    EXPECT_EQ(file(), "[COMMISSIONI]\n"
                      "Scenari=2\n"
                      "Scenario1Descrizione=A\n"
                      "Scenario1Percentuale=1\n"
                      "Scenario1Massima=3\n"
                      "Scenario1Minima=2\n"
                      "Scenario2Descrizione=C\n"
                      "Scenario2Percentuale=1\n"
                      "Scenario2Massima=3\n"
                      "Scenario2Minima=2\n");
    EXPECT_EQ(names(), (QStringList{u"A"_qs, u"C"_qs}));
}

// The scenarios after a removed one move down a number with the texts they
// had, hand-written ones included; those before it keep their lines.
TEST_F(ScenarioStoreTest, RemovingMovesTheStoredTextsOfTheRenumbered) {
    const QByteArray first = "[COMMISSIONI]\nScenari=3\n"
                             "Scenario1Descrizione=A\nScenario1Percentuale=0.19\n"
                             "Scenario1Massima=25\nScenario1Minima=5\n";
    folder.write("renditor.ini", first + "Scenario2Descrizione=B\nScenario2Percentuale=1\n"
                                         "Scenario2Massima=9\nScenario2Minima=1\n"
                                         "Scenario3Descrizione=C\nScenario3Percentuale=0.5\n"
                                         "Scenario3Massima= 1.000,5\n");
    ASSERT_EQ(store.CaricaScenari(), 3);
    ASSERT_TRUE(succeeded(store.EliminaScenario(u"B"_qs)));
    // The texts of C move as they are: 0.5 keeps its point although it_IT would write a comma, and
    // 1.000,5 is kept although it loads as 0. Only the blank after the "=" is lost. C had no
    // Scenario3Minima, so its minimum, loaded as 0, is written out.
    QByteArray expected = first + "Scenario2Descrizione=C\nScenario2Percentuale=0.5\n"
                                  "Scenario2Massima=1.000,5\nScenario2Minima=0\n";
    expected.replace("Scenari=3", "Scenari=2");
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(names(), (QStringList{u"A"_qs, u"C"_qs}));
}

TEST_F(ScenarioStoreTest, RemovingTheOnlyScenarioLeavesACountOfZero) {
    store.AggiungiScenario({u"Unico"_qs, 1, 2, 3});
    store.EliminaScenario(u"Unico"_qs);
    // The four numbered keys go, while the section and its count stay.
    EXPECT_EQ(file(), "[COMMISSIONI]\nScenari=0\n");
    EXPECT_TRUE(store.ElencoScenari.isEmpty());
}

TEST_F(ScenarioStoreTest, RemovingAnUnknownNameLeavesTheFileUntouched) {
    store.AggiungiScenario({u"Base"_qs, 1, 2, 3});
    const QByteArray before = file();
    // Names are compared with case, so "base" does not remove "Base"; an empty name matches
    // nothing here either.
    store.EliminaScenario(u"base"_qs);
    store.EliminaScenario(QString());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(names(), QStringList{u"Base"_qs});
}

TEST_F(ScenarioStoreTest, ANameStoredTwiceIsRemovedInBothPlaces) {
    folder.write("renditor.ini", "[COMMISSIONI]\nScenari=3\n"
                                 "Scenario1Descrizione=Doppio\nScenario1Percentuale=1\n"
                                 "Scenario2Descrizione=Altro\nScenario2Percentuale=2\n"
                                 "Scenario3Descrizione=Doppio\nScenario3Percentuale=3\n");
    ASSERT_EQ(store.CaricaScenari(), 3);
    store.EliminaScenario(u"Doppio"_qs);
    // One call removes numbers 1 and 3, and Altro moves from 2 to 1. The amounts it never had in
    // the file are written as 0.
    EXPECT_EQ(file(), "[COMMISSIONI]\nScenari=1\n"
                      "Scenario1Descrizione=Altro\nScenario1Percentuale=2\n"
                      "Scenario1Massima=0\nScenario1Minima=0\n");
}

TEST_F(ScenarioStoreTest, HandEditedCounts) {
    // More than are stored: the missing ones load empty.
    folder.write("renditor.ini", "[COMMISSIONI]\nScenari=2\nScenario1Descrizione=Base\n"
                                 "Scenario1Percentuale=abc\n");
    ASSERT_EQ(store.CaricaScenari(), 2);
    EXPECT_EQ(store.ElencoScenari[0], (ScenarioCommissione{u"Base"_qs, 0, 0, 0}));
    EXPECT_EQ(store.ElencoScenari[1], ScenarioCommissione{});

    // Not a whole number from 0 up: nothing loads and nothing is deleted by it.
    for (const char* count : {"abc", "-3", "2,5", "99999"}) {
        const QByteArray text =
            QByteArray("[COMMISSIONI]\nScenari=") + count + "\nScenario1Descrizione=Base\n";
        folder.write("renditor.ini", text);
        EXPECT_EQ(store.CaricaScenari(), 0) << count;
        // Nothing is removed under numbers the count does not give.
        store.ElencoScenari = {{u"Base"_qs, 1, 2, 3}};
        const auto kept = store.EliminaScenario(u"Base"_qs);
        ASSERT_TRUE(kept) << count;
        EXPECT_EQ(kept->reason,
                  u"il numero degli scenari nel file non è valido (Scenari=%1)"_qs.arg(count));
        EXPECT_EQ(file(), text) << count;
        // Nor is anything added under a number that might be taken.
        const auto refused = store.AggiungiScenario({u"Nuovo"_qs, 1, 2, 3});
        ASSERT_TRUE(refused) << count;
        EXPECT_EQ(refused->reason,
                  u"il numero degli scenari nel file non è valido (Scenari=%1)"_qs.arg(count));
        EXPECT_EQ(file(), text) << count;
    }
}

// Refused whole: a scenario is never stored without its name.
TEST_F(ScenarioStoreTest, ATooLongNameSavesNothing) {
    store.AggiungiScenario({u"Base"_qs, 1, 2, 3});
    const QByteArray before = file();
    // Values read back 254 characters at most: a longer name would come back cut.
    const auto failure = store.AggiungiScenario({QString(255, u'n'), 1, 2, 3});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ScenarioStore::Failure::Kind::NameTooLong);
    EXPECT_EQ(failure->reason, u"il nome supera i 254 caratteri");
    EXPECT_EQ(failure->path, folder.path("renditor.ini"));
    EXPECT_EQ(file(), before);
    EXPECT_EQ(names(), QStringList{u"Base"_qs});
    ASSERT_TRUE(succeeded(store.AggiungiScenario({QString(254, u'n'), 1, 2, 3})));
    EXPECT_EQ(names(), (QStringList{u"Base"_qs, QString(254, u'n')}));
}

// A file that cannot take the new content: the scenarios stay as they were,
// never half-written or half-renumbered, and the list shows what is stored.
TEST_F(ScenarioStoreTest, AFailedSaveOrRemovalChangesNothing) {
    for (const char* name : {"A", "B"})
        ASSERT_TRUE(succeeded(store.AggiungiScenario({QString::fromLatin1(name), 1, 2, 3})));
    const QByteArray before = file();
    {
        // The count fits in the file as it is; the new scenario's keys do not.
        FileSizeLimit full(static_cast<rlim_t>(before.size()));
        // The result is an optional error, so true means that the save failed.
        EXPECT_TRUE(store.AggiungiScenario({u"C"_qs, 1, 2, 3}));
    }
    EXPECT_EQ(file(), before);
    EXPECT_EQ(names(), (QStringList{u"A"_qs, u"B"_qs}));
    {
        // Removing a scenario makes the file shorter, so the size used above would let it through.
        // 16 bytes end just after "[COMMISSIONI]" and its line break, inside the count's line, so
        // even the smaller file cannot be written.
        FileSizeLimit full(16);
        EXPECT_TRUE(store.EliminaScenario(u"A"_qs));
    }
    EXPECT_EQ(file(), before);
    // A still comes first: the removal must not show in the list when the file did not take it.
    EXPECT_EQ(names(), (QStringList{u"A"_qs, u"B"_qs}));
}

// Two programs saving into one file at once, round after round: every save of
// each lands, as each reads the file only once the other's replacement is in
// place. Each saver waits for a line on its standard input, so that both
// start together.
TEST_F(ScenarioStoreTest, TwoProgramsSavingAtOnceKeepEveryScenario) {
    constexpr int Rounds = 8;
    constexpr int Each = 25;
    for (int round = 1; round <= Rounds; ++round) {
        QFile::remove(folder.path("renditor.ini"));
        QProcess savers[2];
        const char* prefixes[2] = {"A", "B"};
        for (int i = 0; i < 2; ++i) {
            savers[i].start(
                QStringLiteral(RENDITOR_SCENARIO_SAVER),
                {folder.path(), QString::fromLatin1(prefixes[i]), QString::number(Each)});
            ASSERT_TRUE(savers[i].waitForStarted(60'000));
        }
        // Written out at once: QProcess would hold a write back until it is waited on.
        for (QProcess& saver : savers) {
            saver.write("\n");
            ASSERT_TRUE(saver.waitForBytesWritten(60'000));
        }
        for (QProcess& saver : savers) {
            ASSERT_TRUE(saver.waitForFinished(120'000));
            EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
        }
        ASSERT_EQ(store.CaricaScenari(), 2 * Each) << "round " << round;
        QStringList expected;
        for (const char* prefix : prefixes)
            for (int n = 1; n <= Each; ++n)
                expected << QString::fromLatin1(prefix) + QString::number(n);
        QStringList stored = names();
        stored.sort();
        expected.sort();
        EXPECT_EQ(stored, expected) << "round " << round;
    }
}

} // namespace
