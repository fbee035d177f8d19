#include "settings/Settings.h"

#include "QtPrinters.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

using namespace renditor;

namespace {

using State = SettingValue::State;

struct Expected {
    State state;
    QString text;
    std::optional<double> number;
    QString reason;
};

void expectValue(const SettingValue& value, const Expected& expected) {
    EXPECT_EQ(value.state, expected.state);
    EXPECT_EQ(value.text, expected.text);
    EXPECT_EQ(value.number, expected.number);
    EXPECT_EQ(value.reason, expected.reason);
}

} // namespace

// Each key as the file gives it: absent when blank, taken when it is a value
// the key takes, bad with its reason when it is not or is longer than the
// file gives back whole.
TEST(SettingsTest, EachKeyWithItsReasonWhenItsValueIsBad) {
    TempProgramFolder folder;
    const QString tooLong = QString(300, u'7');
    struct Case {
        const char* what;
        QByteArray file;
        const SettingKey* key;
        Expected expected;
    };
    const Case cases[] = {
        {"no key",
         "[GLOBALI]\nAltro=1\n",
         &Settings::AliquotaTassazione,
         {State::Absent, {}, {}, {}}},
        {"a blank value",
         "[GLOBALI]\nAliquotaTassazione=   \n",
         &Settings::AliquotaTassazione,
         {State::Absent, {}, {}, {}}},
        {"a quoted blank",
         "[GLOBALI]\nAliquotaTassazione=\"  \"\n",
         &Settings::AliquotaTassazione,
         {State::Absent, {}, {}, {}}},
        {"a rate",
         "[GLOBALI]\nAliquotaTassazione= 26,5 \n",
         &Settings::AliquotaTassazione,
         {State::Taken, u"26,5"_qs, 26.5, {}}},
        {"a rate out of range",
         "[GLOBALI]\nAliquotaTassazione=101\n",
         &Settings::AliquotaTassazione,
         {State::Bad, u"101"_qs, {}, u"un numero da 0 a 100"_qs}},
        {"a duty out of range",
         "[GLOBALI]\nImpostaBollo=5.5\n",
         &Settings::ImpostaBollo,
         {State::Bad, u"5.5"_qs, {}, u"un numero da 0 a 5"_qs}},
        {"a duty",
         "[GLOBALI]\nImpostaBollo=0.2\n",
         &Settings::ImpostaBollo,
         {State::Taken, u"0.2"_qs, 0.2, {}}},
        {"a number too long to be read whole",
         "[GLOBALI]\nImpostaBollo=" + QByteArray(300, '7') + "\n",
         &Settings::ImpostaBollo,
         {State::Bad, QString(20, u'7') + u"…"_qs, {}, u"più di 254 caratteri"_qs}},
        // The inflation may be negative, and is a rate of the prices, not of a
        // tax: beyond 50 % either way it is a typing slip.
        {"a deflation",
         "[GLOBALI]\nInflazioneAttesa=-1,5\n",
         &Settings::InflazioneAttesa,
         {State::Taken, u"-1,5"_qs, -1.5, {}}},
        {"an inflation out of range",
         "[GLOBALI]\nInflazioneAttesa=50.01\n",
         &Settings::InflazioneAttesa,
         {State::Bad, u"50.01"_qs, {}, u"un numero da -50 a 50"_qs}},
        {"an inflation in words",
         "[GLOBALI]\nInflazioneAttesa=due\n",
         &Settings::InflazioneAttesa,
         {State::Bad, u"due"_qs, {}, u"un numero da -50 a 50"_qs}},
        {"an address",
         "[QUOTAZIONI]\nIndirizzo=http://127.0.0.1:8080/q\n",
         &Settings::Indirizzo,
         {State::Taken, u"http://127.0.0.1:8080/q"_qs, {}, {}}},
        {"an address too long to be read whole",
         "[QUOTAZIONI]\nIndirizzo=http://" + tooLong.toLatin1() + "\n",
         &Settings::Indirizzo,
         {State::Bad, u"http://7777777777777…"_qs, {}, u"più di 254 caratteri"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("renditor.ini", c.file);
        const Settings settings;
        EXPECT_FALSE(settings.unreadable());
        expectValue(settings.value(*c.key), c.expected);
    }
}

// One reading serves the whole calculation: a file changed meanwhile, or gone,
// changes none of its keys.
TEST(SettingsTest, EveryKeyComesFromTheOneReading) {
    TempProgramFolder folder;
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=26\nImpostaBollo=0,2\n"
                                 "[QUOTAZIONI]\nIndirizzo=http://127.0.0.1:1\n");
    const Settings settings;
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=dodici\n");
    EXPECT_EQ(settings.value(Settings::AliquotaTassazione).number, 26);
    QFile::remove(folder.path("renditor.ini"));
    EXPECT_EQ(settings.value(Settings::ImpostaBollo).number, 0.2);
    EXPECT_EQ(settings.value(Settings::Indirizzo).text, u"http://127.0.0.1:1");
}

// A file that cannot be read gives no key, and says why.
TEST(SettingsTest, AFileThatCannotBeReadGivesNoKey) {
    TempProgramFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.path("renditor.ini")));
    const Settings settings;
    ASSERT_TRUE(settings.unreadable());
    EXPECT_EQ(settings.unreadable()->path, folder.path("renditor.ini"));
    EXPECT_EQ(settings.unreadable()->reason, u"è una cartella, non un file");
    for (const SettingKey* key : {&Settings::AliquotaTassazione, &Settings::ImpostaBollo,
                                  &Settings::InflazioneAttesa, &Settings::Indirizzo})
        expectValue(settings.value(*key), {State::Absent, {}, {}, {}});
}
