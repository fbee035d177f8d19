/*
 * Runs whole calculations through the main window: a test types a bond into the fields, presses
 * the calculate button, and reads back the result fields, the recorded message boxes and the
 * report page. A bond is a map from field names to texts; tests copy a valid one and change a few
 * entries, so a case states just its difference. The window, its fields and the recorded boxes
 * live through a whole test, so loops clear what the next case has to prove anew. Settings and
 * index files are read at calculation time, which lets a test rewrite them while the window is
 * open.
 */
#include "windows/frmMain.h"

#include "platform/LocaleText.h"

#include "BondRefusals.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "ReleaseText.h"
#include "SettingsFileCases.h"
#include "TempInstalledTree.h"
#include "TempProgramFolder.h"
#include "TestLocales.h"
#include "UnprivilegedUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace renditor;

namespace {

// What a user types, field by field; an absent field is left empty.
using Typed = std::map<QString, QString>;

// A valid request that other tests copy and alter. The first coupon date is listed though empty,
// because type() touches only the fields in the map: listing it wipes a date left by an earlier
// case. The indexation list is not named here, so a test that has chosen one must reset it by
// itself.
Typed typicalRequest() {
    return {
        {u"txtDataEmissione"_qs, u"01/03/2004"_qs},  {u"txtPrezzoEmissione"_qs, u"97"_qs},
        {u"txtTassoCedolare"_qs, u"4"_qs},           {u"cbxPeriodicita"_qs, u"2 - Semestrale"_qs},
        {u"txtDataOperazione"_qs, u"24/07/2006"_qs}, {u"txtPrezzoOperazione"_qs, u"98,5"_qs},
        {u"txtValoreNominale"_qs, u"10000"_qs},      {u"txtCommissioni"_qs, u"15"_qs},
        {u"txtDataRimborso"_qs, u"01/03/2009"_qs},   {u"txtPrezzoRimborso"_qs, u"100"_qs},
        {u"txtDataPrimaCedola"_qs, u""_qs}};
}

class frmMainTest : public ::testing::Test {
protected:
    // Key presses, focus and accelerators need an active window, so the fixture waits for
    // activation before any test types. The wait ends as soon as the window is active; 60 seconds
    // is just the limit for a slow desktop.
    frmMainTest() : m_locale("it_IT") {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }

    // Enters the fields in the order of the map's keys, not in their order on the screen. Names in
    // "cbx" sort before names in "txt", so the lists are set first. That matters for the base
    // index: its field is enabled by the choice of the euro area, and a disabled widget takes no
    // keys.
    void type(const Typed& fields) {
        for (const auto& [name, text] : fields) {
            if (auto* combo = window.findChild<QComboBox*>(name)) {
                // A text the list does not hold gives index -1, which leaves nothing selected.
                combo->setCurrentIndex(combo->findText(text));
                continue;
            }
            auto* edit = window.findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr) << name.toStdString();
            edit->clear();
            // Typed key by key, not set, so that the fields' key filters act on it. The clear()
            // before it is needed because keys are inserted into the text already there.
            QTest::keyClicks(edit, text);
        }
    }

    void calculate() { QTest::mouseClick(window.Command1, Qt::LeftButton); }

    // The name must be that of a line edit in the window, as the lookup result is used without a
    // check.
    QString text(const char* name) const {
        return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // The messages of the one error box, without its fixed lines.
    QStringList messages() const {
        // No box gives an empty list, so a case that should calculate can be compared with an
        // empty list of expected messages.
        if (desktop.boxes.isEmpty())
            return {};
        QStringList lines = desktop.boxes.last().text.split(QStringLiteral("\r\n"));
        QStringList found;
        // The marker " - " is cut off and the rest is kept as it is. A message that itself begins
        // with a space keeps it, which is why two expected texts for the issue price start with
        // one. A box without such lines, such as a calculation that was stopped, also gives an
        // empty list.
        for (const QString& line : lines)
            if (line.startsWith(u" - "))
                found << line.mid(3);
        return found;
    }

    // The window is declared last so that it is built with the folder, the recorder and the locale
    // in place, and destroyed before them.
    TempProgramFolder folder;
    RecordingToolkit desktop;
    LocaleScope m_locale;
    frmMain window;
};

TEST_F(frmMainTest, LoadSetsTheCaptionAndAnEmptyFrequencyList) {
    EXPECT_EQ(window.windowTitle(), u"Renditor "_qs + releaseText());
    EXPECT_EQ(NomeApplicazione, u"Renditor");
    EXPECT_EQ(window.cbxPeriodicita->count(), 3);
    EXPECT_EQ(window.cbxPeriodicita->itemText(0), u"1 - Annuale");
    EXPECT_EQ(window.cbxPeriodicita->itemText(1), u"2 - Semestrale");
    EXPECT_EQ(window.cbxPeriodicita->itemText(2), u"4 - Trimestrale");
    // Nothing is chosen at the start, so an untouched list is reported as a missing frequency when
    // the user calculates.
    EXPECT_EQ(window.cbxPeriodicita->currentIndex(), -1);
    EXPECT_FALSE(window.cbxPeriodicita->isEditable());
    EXPECT_FALSE(window.txtDataUltimaCedola->isEnabled());
    EXPECT_TRUE(window.txtYTMN->font().bold());
    // alignment() also carries the vertical flag, so the mask is needed to compare the horizontal
    // part alone.
    EXPECT_EQ(window.txtDataOperazione->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(window.txtPrezzoOperazione->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(window.Check1->checkState(), Qt::Unchecked);
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7",
                             "Frame8", "Frame9", "Command1", "Command2", "LblCommissioni"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(frmMainTest, TypicalRequestUnderAnItalianLocale) {
    type(typicalRequest());
    calculate();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(text("txtDataUltimaCedola"), u"01/03/2006");
    // The half-yearly coupon of 2 per 100 has run 145 of its 184 days, from 1 March to 24 July: 2
    // * 145 / 184 = 1.576. The consideration below is 9,969.94 for the bond, net of the tax items,
    // plus the commission of 15. The current yield is 4 / 98.5 = 4.0609 %.
    EXPECT_EQ(text("txtRateoCorrente"), u"1,576");
    EXPECT_EQ(text("txtcontrovalore"), u"9984,94");
    EXPECT_EQ(text("txtCY"), u"4,0609");
    EXPECT_EQ(text("txtCAY"), u"4,6366");
    EXPECT_EQ(text("txtYTML"), u"4,6064");
    EXPECT_EQ(text("txtYTMN"), u"4,0251");
    // No capital gain once the issue discount is taxed apart: the exchange's
    // net yield is the same.
    EXPECT_EQ(text("txtYTMNBorsa"), u"4,0251");
    // From 24 July 2006 to 1 March 2009 there are 951 days, and 951 / 365 = 2.6055. The modified
    // duration further down is the duration over one plus the gross yield: 2.461 / 1.046064 =
    // 2.353.
    EXPECT_EQ(text("txtTTM"), u"2,6055");
    EXPECT_EQ(text("txtDuration"), u"2,461");
    EXPECT_EQ(text("txtMduration"), u"2,353");
    // 8.009046, from the flows summed by a short script of its own.
    EXPECT_EQ(text("txtConvessita"), u"8,009");
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(folder.exists("FlussiDiCassa.html"));
}

TEST_F(frmMainTest, TypicalRequestUnderAnEnglishLocale) {
    LocaleScope english("en_GB");
    // British dates keep the day before the month, so the typical dates stand as they are and just
    // the price needs another separator.
    Typed fields = typicalRequest();
    fields[u"txtPrezzoOperazione"_qs] = u"98.5"_qs;
    type(fields);
    window.txtPrezzoRimborso->setFocus();
    QTest::keyClick(window.txtPrezzoRimborso, Qt::Key_C,
                    Qt::AltModifier); // the caption's accelerator
    // A button's accelerator shows the press before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text("txtYTMN").isEmpty(); }, 60000));
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
    EXPECT_EQ(text("txtYTMN"), u"4.0251");
    EXPECT_EQ(text("txtcontrovalore"), u"9984.94");
}

// The typical request in locales of several scripts, with no settings file:
// the default tax rate reads back, "." and "," type the locale's separator
// (not a digit of its script), and the read-outs keep ASCII digits.
class frmMainLocaleTest : public frmMainTest, public ::testing::WithParamInterface<TestLocale> {};

TEST_P(frmMainLocaleTest, TypicalRequestWithTheDefaultTaxRate) {
    const TestLocale& row = GetParam();
    // Takes effect after the window was built under the Italian locale, so parsing, typing and
    // formatting all have to follow the locale in force at the time of use.
    LocaleScope locale(row.qtName);
    const QString decimal = QString::fromUtf8(row.decimal);
    // Writes one date in the order the row names, with slashes in each case: 24 July 2006 is
    // 07/24/2006 for "mdy", 2006/07/24 for "ymd", and 24/07/2006 for whatever else the row says.
    auto date = [&](const char* day, const char* month, const char* year) {
        const QString d = QString::fromLatin1(day), m = QString::fromLatin1(month),
                      y = QString::fromLatin1(year);
        const QString order = QString::fromLatin1(row.dateOrder);
        return order == u"mdy"   ? m + u'/' + d + u'/' + y
               : order == u"ymd" ? y + u'/' + m + u'/' + d
                                 : d + u'/' + m + u'/' + y;
    };
    Typed fields = typicalRequest();
    fields[u"txtDataEmissione"_qs] = date("01", "03", "2004");
    fields[u"txtDataOperazione"_qs] = date("24", "07", "2006");
    fields[u"txtDataRimborso"_qs] = date("01", "03", "2009");
    // One price is typed with a point and the other with a comma, so each row tries both keys.
    // Both must come out with the row's own separator.
    fields[u"txtPrezzoOperazione"_qs] = u"98.5"_qs;
    fields[u"txtPrezzoRimborso"_qs] = u"100,0"_qs;
    type(fields);
    EXPECT_EQ(text("txtPrezzoOperazione"), u"98"_qs + decimal + u"5"_qs);
    EXPECT_EQ(text("txtPrezzoRimborso"), u"100"_qs + decimal + u"0"_qs);
    calculate();
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
    EXPECT_EQ(text("txtYTMN"), u"4"_qs + decimal + u"0251"_qs);
    EXPECT_EQ(text("txtcontrovalore"), u"9984"_qs + decimal + u"94"_qs);
    EXPECT_EQ(text("txtRateoCorrente"), u"1"_qs + decimal + u"576"_qs);
}

// Names each instance after its locale, so a failure shows which one broke. GoogleTest accepts
// only letters, digits and underscores here and wants the names to differ, so a new row needs a
// name of that kind.
INSTANTIATE_TEST_SUITE_P(Locales, frmMainLocaleTest, ::testing::ValuesIn(TestLocales),
                         [](const auto& info) { return std::string(info.param.qtName); });

// Eleven inputs are empty in effect, but not all are reported. The issue date and the issue price
// may be missing together, the first coupon date is optional, and an empty commission is filled
// with 0. The whole text is compared, because the count, the order and the line ends are part of
// it.
TEST_F(frmMainTest, AllFieldsEmptyGiveSevenMessagesInOrder) {
    calculate();
    ASSERT_EQ(desktop.boxes.size(), 1);
    const RecordingToolkit::Box& box = desktop.boxes[0];
    EXPECT_EQ(box.title, u"Renditor");
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.text, u"Sono stati rilevati 7 errori in fase di validazione degli input\r\n"
                        u"Gli errori sono i seguenti: \r\n\r\n"
                        u" - Tasso cedolare non valorizzato\r\n"
                        u" - Periodicita' cedola non valorizzata\r\n"
                        u" - Data operazione non valorizzata\r\n"
                        u" - Prezzo operazione non valorizzato\r\n"
                        u" - Valore nominale non valorizzato\r\n"
                        u" - Data rimborso non valorizzata\r\n"
                        u" - Prezzo rimborso non valorizzato\r\n");
    EXPECT_EQ(text("txtCommissioni"), u"0");
    EXPECT_EQ(text("txtYTMN"), u"");
}

TEST_F(frmMainTest, SingleFieldErrors) {
    struct Case {
        Typed changes;
        QStringList expected;
    };
    // The issue date and price go together: with one given, the other is reported as missing, and
    // a bad value in the one given adds its own message. A nominal can be a number and still be
    // refused, for its sign or its size. The order of trade and redemption dates is checked even
    // when another field has failed, as the last row shows, but not when the redemption date is
    // empty.
    const Case cases[] = {
        {{{u"txtPrezzoEmissione"_qs, u""_qs}}, {u"Prezzo emissione non valorizzato"_qs}},
        {{{u"txtPrezzoEmissione"_qs, u""_qs}, {u"txtDataEmissione"_qs, u"31/02/2004"_qs}},
         {u"Prezzo emissione non valorizzato"_qs, u"Data emissione non corretta"_qs}},
        {{{u"txtDataEmissione"_qs, u""_qs}}, {u"Data emissione non valorizzata"_qs}},
        {{{u"txtDataEmissione"_qs, u""_qs}, {u"txtPrezzoEmissione"_qs, u"abc"_qs}},
         {u"Data emissione non valorizzata"_qs, u" Prezzo emissione non corretto"_qs}},
        {{{u"txtPrezzoEmissione"_qs, u"abc"_qs}, {u"txtDataEmissione"_qs, u"x"_qs}},
         {u" Prezzo emissione non corretto"_qs, u"Data emissione non corretta"_qs}},
        {{{u"txtTassoCedolare"_qs, u"abc"_qs}}, {u"Tasso cedolare non valido"_qs}},
        {{{u"txtDataOperazione"_qs, u"24/13/2006"_qs}}, {u"Data operazione non corretta"_qs}},
        {{{u"txtPrezzoOperazione"_qs, u"0"_qs}}, {u"Prezzo operazione non corretto"_qs}},
        {{{u"txtPrezzoOperazione"_qs, u"-1"_qs}}, {u"Prezzo operazione non corretto"_qs}},
        {{{u"txtPrezzoOperazione"_qs, u"abc"_qs}}, {u"Prezzo operazione non corretto"_qs}},
        {{{u"txtValoreNominale"_qs, u"abc"_qs}}, {u"Valore nominale non corretto"_qs}},
        {{{u"txtValoreNominale"_qs, u"3000000000"_qs}}, {u"Valore nominale non corretto"_qs}},
        {{{u"txtValoreNominale"_qs, u"-1000"_qs}}, {u"Valore nominale non corretto"_qs}},
        {{{u"txtDataRimborso"_qs, u"1/3/09x"_qs}}, {u"Data rimborso non corretta"_qs}},
        {{{u"txtPrezzoRimborso"_qs, u"abc"_qs}}, {u"Prezzo rimborso non corretto"_qs}},
        {{{u"txtDataRimborso"_qs, u"23/07/2006"_qs}},
         {u"Data operazione maggiore della data rimborso"_qs}},
        {{{u"txtDataRimborso"_qs, u""_qs}}, {u"Data rimborso non valorizzata"_qs}},
        {{{u"txtTassoCedolare"_qs, u""_qs}, {u"txtDataRimborso"_qs, u"23/07/2006"_qs}},
         {u"Tasso cedolare non valorizzato"_qs,
          u"Data operazione maggiore della data rimborso"_qs}},
    };
    for (const Case& c : cases) {
        // Starting from a fresh copy undoes the changes of the case before, since type() rewrites
        // each field the map names.
        Typed fields = typicalRequest();
        for (const auto& [name, value] : c.changes)
            fields[name] = value;
        desktop.boxes.clear();
        type(fields);
        calculate();
        EXPECT_EQ(messages(), c.expected) << c.expected.join(u'|').toStdString();
        if (!desktop.boxes.isEmpty()) {
            EXPECT_TRUE(desktop.boxes[0].text.startsWith(
                u"Sono stati rilevati %1 errori in fase di validazione degli input\r\n"_qs.arg(
                    c.expected.size())));
        }
    }
}

// The rows the batch runs too (MessageProcessorTest), with the window's texts.
TEST_F(frmMainTest, TheBondRulesOfBothModes) {
    for (const BondRefusal& row : bondRefusals()) {
        SCOPED_TRACE(row.what);
        Typed fields = typicalRequest();
        // Each row changes a single field of the valid request, so its messages can come from that
        // field's rule alone. A row without messages is a value the rule accepts, and it must then
        // produce a yield.
        fields[QString::fromLatin1(row.control)] = row.value;
        desktop.boxes.clear();
        // An earlier row's yield would still stand here after a refusal. Emptied first, the field
        // tells whether this very row was calculated.
        window.txtYTMN->clear();
        type(fields);
        calculate();
        EXPECT_EQ(messages(), row.windowMessages);
        EXPECT_EQ(text("txtYTMN").isEmpty(), !row.windowMessages.isEmpty());
        if (row.windowMessages.isEmpty()) {
            EXPECT_TRUE(desktop.boxes.isEmpty());
        }
    }
}

// Two inputs pass the field checks but are stopped before calculating: a trade on the day of
// redemption and a nominal of 0. Their box carries one sentence without the numbered heading or
// the list, so the tests compare its full text and do not use messages().
TEST_F(frmMainTest, EqualTradeAndRedemptionDatesPassValidationButCannotBeCalculated) {
    Typed fields = typicalRequest();
    fields[u"txtDataOperazione"_qs] = u"01/03/2009"_qs;
    type(fields);
    calculate();
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text,
              u"Calcolo non eseguibile: data operazione uguale alla data rimborso");
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Critical);
    EXPECT_EQ(text("txtYTMN"), u"");

    fields = typicalRequest();
    fields[u"txtValoreNominale"_qs] = u"0"_qs;
    desktop.boxes.clear();
    type(fields);
    // The report is asked for, so its absence below shows that a stopped calculation writes none.
    window.Check1->setChecked(true);
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Calcolo non eseguibile: valore nominale uguale a zero"_qs});
    EXPECT_FALSE(folder.exists("FlussiDiCassa.html"));
}

// A commission that is no number does not block the calculation, unlike a bad price or nominal:
// the field is rewritten as 0 and the consideration is worked out without it.
TEST_F(frmMainTest, CommissionLettersAreRepairedToZero) {
    Typed fields = typicalRequest();
    fields[u"txtCommissioni"_qs] = u"abc"_qs;
    type(fields);
    calculate();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(text("txtCommissioni"), u"0");
    EXPECT_EQ(text("txtcontrovalore"), u"9969,94"); // 15 less
}

TEST_F(frmMainTest, NominalIsRoundedHalfToEven) {
    // The first pair tells the rounding apart from rounding half up, which would make 1000,5 into
    // 1001 and give 997,99. The second tells it apart from cutting the decimals, which would make
    // 1001,5 into 1001 and give the same 997,99.
    for (const auto& [typed, expected] :
         // N * (0.985 + 0.02 * 145 / 184 * (1 - 0.125)) - 0.125 * N * 0.03 * 875 / 1826:
         // the price, the accrued coupon less its tax, less the tax credited on
         // the issue discount accrued in 875 of the 1826 days, for N = 1000 and 1002.
         {std::pair{u"1000,5"_qs, u"996,99"_qs}, std::pair{u"1001,5"_qs, u"998,99"_qs}}) {
        Typed fields = typicalRequest();
        fields[u"txtValoreNominale"_qs] = typed;
        fields[u"txtCommissioni"_qs] = u"0"_qs;
        type(fields);
        calculate();
        EXPECT_EQ(text("txtcontrovalore"), expected) << typed.toStdString();
    }
}

// Each settings file of the cases both modes share: the window calculates
// with the rate and the duty it names, or refuses it with the key's message,
// as a silent default would compute the wrong taxes.
TEST_F(frmMainTest, SettingsFilesGiveTheirRatesOrAreRefused) {
    // The bond is typed once for all the cases; what changes between two calculations is the
    // settings file, which has to be read again each time.
    type(typicalRequest());
    for (const SettingsFileCase& c : SettingsFileCases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder or a plain file under this name, and each call
        // removes one kind.
        QDir(folder.path("renditor.ini")).removeRecursively();
        QFile::remove(folder.path("renditor.ini"));
        // A folder under the file's name stands for a file that cannot be read. A case with no
        // text writes nothing at all, so it runs without a settings file.
        if (c.outcome == SettingsFileCase::Outcome::Unreadable)
            QDir().mkpath(folder.path("renditor.ini"));
        else if (!c.file.isEmpty())
            folder.write("renditor.ini", c.file);
        desktop.boxes.clear();
        // Emptied so that a refusal cannot pass with the yield of the case before.
        window.txtYTMN->clear();
        calculate();
        switch (c.outcome) {
        case SettingsFileCase::Outcome::Calculated:
            EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'\n').toStdString();
            EXPECT_EQ(text("txtYTMN"), QString::fromLatin1(c.windowNet));
            break;
        case SettingsFileCase::Outcome::TaxRefused:
            EXPECT_EQ(desktop.texts(),
                      QStringList{u"Aliquota di tassazione non valida nel file renditor.ini"_qs});
            EXPECT_EQ(text("txtYTMN"), u"");
            break;
        case SettingsFileCase::Outcome::DutyRefused:
            EXPECT_EQ(desktop.texts(),
                      QStringList{u"Imposta di bollo non valida nel file renditor.ini"_qs});
            EXPECT_EQ(text("txtYTMN"), u"");
            break;
        case SettingsFileCase::Outcome::Unreadable:
            EXPECT_EQ(desktop.texts(),
                      QStringList{u"Impossibile leggere il file delle impostazioni "_qs +
                                  folder.path("renditor.ini") +
                                  u": è una cartella, non un file"_qs});
            EXPECT_EQ(text("txtYTMN"), u"");
            break;
        }
    }
    QDir(folder.path("renditor.ini")).removeRecursively();
}

// The stamp duty's charges are the report's events too: each 31 December
// from 2006 to 2008 and the redemption, the redemption's after its rows.
TEST_F(frmMainTest, StampDutyChargesAreListedInTheReport) {
    window.Check1->setChecked(true);
    for (const auto& [file, charges] : {std::pair{"[GLOBALI]\nImpostaBollo=0\n", 0},
                                        std::pair{"[GLOBALI]\nImpostaBollo=0,2\n", 4}}) {
        folder.write("renditor.ini", file);
        type(typicalRequest());
        calculate();
        EXPECT_TRUE(desktop.boxes.isEmpty()) << file;
        // The rate's row besides the charges.
        const QByteArray page = folder.read("FlussiDiCassa.html");
        // With a duty of 0,2 the words occur five times: three year ends, the redemption, and the
        // row that states the rate. With a duty of 0 they do not occur, so the rate's row is left
        // out as well.
        EXPECT_EQ(page.count("Imposta di bollo"), charges == 0 ? 0 : charges + 1) << file;
        if (charges != 0) {
            // Compares the last occurrence of each text, which puts the redemption's duty after
            // the last charge for the issue discount.
            EXPECT_GT(page.lastIndexOf("Imposta di bollo"),
                      page.lastIndexOf("Addebito scarto di emissione"));
            for (const char* day : {"31/12/2006", "31/12/2007", "31/12/2008"})
                EXPECT_TRUE(page.contains(day)) << day;
        }
    }
}

TEST_F(frmMainTest, AnUnreadableSettingsFileStopsTheCalculation) {
    // A folder cannot be read as a file by any user, root included, whereas taking away the read
    // permission would not stop root.
    QDir().mkpath(folder.path("renditor.ini"));
    type(typicalRequest());
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Impossibile leggere il file delle impostazioni "_qs +
                          folder.path("renditor.ini") + u": è una cartella, non un file"_qs});
    EXPECT_EQ(text("txtYTMN"), u"");
}

// Returns the expected report as raw bytes from the test data directory set at build time. Without
// text mode no line end is converted, so the comparison covers the line ends and the encoding too.
// A deliberate change to the report's layout needs this page changed with it.
QByteArray golden() {
    QFile file(QStringLiteral(RENDITOR_TEST_DATA "/FlussiDiCassa.html"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Bought in the first coupon period, the issuer's figures: the BTP 3.85 %
// 1 July 2034, interest from 1 March 2024, accrues 1.925 * 14 / 182 = 0.148077
// per 100 on 15 March (999.30 per 1,000 with the price of 99.80, less the tax
// on it); the BTP 1.45 % 1 March 2036, issued on 18 February 2020 with a long
// first coupon on 1 September, 0.725 * (12 / 182 + 92 / 184) = 0.410302 on
// 1 June 2020, its first coupon 7.728 per 1,000 in the report.
TEST_F(frmMainTest, FirstCouponPeriodsAndTheirReport) {
    struct Case {
        const char* name;
        Typed fields;
        const char* accruedFrom;
        const char* accrued;
        // Null when the case does not check the consideration.
        const char* consideration;
        const char* firstCoupon; // the report's first coupon row
    };
    const Typed btp2034 = {
        {u"txtDataEmissione"_qs, u"01/03/2024"_qs},  {u"txtPrezzoEmissione"_qs, u"100"_qs},
        {u"txtTassoCedolare"_qs, u"3,85"_qs},        {u"cbxPeriodicita"_qs, u"2 - Semestrale"_qs},
        {u"txtDataOperazione"_qs, u"15/03/2024"_qs}, {u"txtPrezzoOperazione"_qs, u"99,8"_qs},
        {u"txtValoreNominale"_qs, u"1000"_qs},       {u"txtCommissioni"_qs, u"0"_qs},
        {u"txtDataRimborso"_qs, u"01/07/2034"_qs},   {u"txtPrezzoRimborso"_qs, u"100"_qs},
        {u"txtDataPrimaCedola"_qs, u""_qs}};
    // The same bond with its first coupon date written out. 1 July 2024 is the date the schedule
    // gives anyway, so the figures must not change; just the report gains a row for the date.
    Typed named = btp2034;
    named[u"txtDataPrimaCedola"_qs] = u"01/07/2024"_qs;
    Typed btp2036 = btp2034;
    btp2036[u"txtDataEmissione"_qs] = u"18/02/2020"_qs;
    btp2036[u"txtTassoCedolare"_qs] = u"1,45"_qs;
    btp2036[u"txtDataOperazione"_qs] = u"01/06/2020"_qs;
    btp2036[u"txtDataRimborso"_qs] = u"01/03/2036"_qs;
    btp2036[u"txtDataPrimaCedola"_qs] = u"01/09/2020"_qs;
    // The short first coupon covers the 122 days from 1 March to 1 July out of a period of 182:
    // 1.925 * 122 / 182 = 1.2904 per 100, or 12,904 for a nominal of 1,000. The long one is a full
    // 0.725 plus 12 days of the period before: 0.725 * (1 + 12 / 182) = 0.7728 per 100, or 7,728.
    // The accrued 0.410302 shows as 0,41 because trailing zeros are dropped.
    const Case cases[] = {
        {"short, from the issue date", btp2034, "01/03/2024", "0,148", "999,3", "12,904"},
        {"short, its date given", named, "01/03/2024", "0,148", "999,3", "12,904"},
        {"long", btp2036, "18/02/2020", "0,41", nullptr, "7,728"},
    };
    window.Check1->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.fields);
        calculate();
        ASSERT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
        EXPECT_EQ(text("txtDataUltimaCedola"), QString::fromUtf8(c.accruedFrom));
        EXPECT_EQ(text("txtRateoCorrente"), QString::fromUtf8(c.accrued));
        if (c.consideration) {
            EXPECT_EQ(text("txtcontrovalore"), QString::fromUtf8(c.consideration));
        }
        const QString report = QString::fromLatin1(folder.read("FlussiDiCassa.html"));
        const auto coupon = report.indexOf(u"Incasso cedola lorda"_qs);
        ASSERT_GE(coupon, 0);
        // The first match is the earliest coupon, and 80 characters keep the search near that row,
        // so the amount cannot be found in a later one.
        EXPECT_TRUE(report.mid(coupon, 80).contains(QString::fromUtf8(c.firstCoupon)));
        const QString given = c.fields.at(u"txtDataPrimaCedola"_qs);
        // The row for the first coupon date must be there when the date was typed and absent when
        // it was not; both sides of the comparison are booleans.
        EXPECT_EQ(
            report.contains(u"<TD>Data prima cedola</TD>\r\n<TD align=\"center\">"_qs + given),
            !given.isEmpty());
    }

    // A first coupon date needs the issue date, whose interest it pays.
    Typed withoutIssue = named;
    // Both issue fields are emptied together. Emptying one would bring the message about the
    // missing half of the pair instead of the one wanted here.
    withoutIssue[u"txtDataEmissione"_qs] = QString();
    withoutIssue[u"txtPrezzoEmissione"_qs] = QString();
    type(withoutIssue);
    calculate();
    EXPECT_EQ(messages(), QStringList{u"Data prima cedola senza dati di emissione"_qs});
}

// A bill's report gives the issuer's simple yield: 153 days at 98.720, 3.0508 %.
TEST_F(frmMainTest, ABillsReportGivesItsSimpleYield) {
    // The issue fields and the commission are not in this map, so they keep the empty state in
    // which the window opened. A coupon rate of 0 still needs a frequency chosen.
    type({{u"txtTassoCedolare"_qs, u"0"_qs},
          {u"cbxPeriodicita"_qs, u"1 - Annuale"_qs},
          {u"txtDataOperazione"_qs, u"03/03/2023"_qs},
          {u"txtPrezzoOperazione"_qs, u"98,72"_qs},
          {u"txtValoreNominale"_qs, u"10000"_qs},
          {u"txtDataRimborso"_qs, u"03/08/2023"_qs},
          {u"txtPrezzoRimborso"_qs, u"100"_qs}});
    window.Check1->setChecked(true);
    calculate();
    ASSERT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
    // The simple yield uses a year of 360 days: (100 / 98.72 - 1) * 360 / 153 = 3.0508 %, shown
    // with three decimals as 3,051.
    EXPECT_TRUE(folder.read("FlussiDiCassa.html")
                    .contains("<TD>Rendimento semplice</TD>\r\n<TD align=\"right\">3,051</TD>"));
}

TEST_F(frmMainTest, ReportIsWrittenAndOpenedOnlyWhenAsked) {
    type(typicalRequest());
    calculate();
    EXPECT_FALSE(folder.exists("FlussiDiCassa.html"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // From here on the option stays ticked, so each further calculation writes the page and opens
    // it.
    window.Check1->setChecked(true);
    calculate();
    const QString path = folder.path("FlussiDiCassa.html");
    EXPECT_EQ(desktop.opened, QStringList{path});
    EXPECT_EQ(folder.read("FlussiDiCassa.html"), golden());

    // A second calculation rewrites the page.
    folder.write("FlussiDiCassa.html", "vecchio");
    // The page was already right after the first run, so an old text was put in its place: only a
    // real rewrite brings the expected bytes back.
    calculate();
    EXPECT_EQ(folder.read("FlussiDiCassa.html"), golden());
    EXPECT_EQ(desktop.opened.size(), 2);
}

// A report that cannot be written, or must not be: a folder under its name, a
// link (never followed, whatever it names), a file the user may not write. The
// window says why, opens nothing and shows its results; what stands under the
// name, and what a link names, stay as they were.
TEST_F(frmMainTest, AReportThatCannotBeWrittenIsSaidAndNotOpened) {
    const QString report = folder.path("FlussiDiCassa.html");
    const QByteArray encoded = QFile::encodeName(report);
    // The link's target lies in a folder of its own, so its content can be read after each case to
    // show that nothing was written through the link.
    TempFolder elsewhere;
    elsewhere.write("sistema", "di sistema");
    struct Case {
        const char* what;
        std::function<void()> make;
        // Left empty for the folder, where the test asks only that some reason follows the fixed
        // part of the message.
        const char* reason;                     // after "Impossibile scrivere il report PATH: "
        enum { Anyone, Unprivileged, Root } as; // who acts it out
    };
    // The cases run in this order on one path, and each builds its own obstacle through make().
    // The read-only file appears twice because root is not held back by permission bits: for an
    // ordinary user the system itself refuses the write, while for root the program has to refuse
    // by looking at the mode.
    const Case cases[] = {
        {"cartella", [&] { QDir().mkpath(report); }, "", Case::Anyone},
        {"collegamento", [&] { QFile::link(elsewhere.path("sistema"), report); },
         "è un collegamento simbolico, che non viene seguito", Case::Anyone},
        {"0444",
         [&] {
             folder.write("FlussiDiCassa.html", "vecchio");
             ::chmod(encoded.constData(), 0444);
         },
         "è protetto dalla scrittura", Case::Unprivileged},
        // The administrator too leaves a file without write permission alone.
        {"0444 per root",
         [&] {
             folder.write("FlussiDiCassa.html", "vecchio");
             ::chmod(encoded.constData(), 0444);
         },
         "è protetto dalla scrittura", Case::Root},
    };
    type(typicalRequest());
    window.Check1->setChecked(true);
    for (const Case& c : cases) {
        if (c.as == Case::Root && ::geteuid() != 0)
            continue; // only the administrator's
        c.make();
        const QFileInfo before(report);
        const QByteArray content = folder.read("FlussiDiCassa.html");
        desktop.boxes.clear();
        // Held in an optional so that it lasts just for the calculation: it is created after the
        // obstacle has been made and destroyed before the checks and the removal, which need the
        // test's own rights.
        std::optional<UnprivilegedUser> user;
        if (c.as == Case::Unprivileged) {
            user.emplace(folder.path());
            if (!user->usable())
                GTEST_SKIP() << "non si può agire come un utente senza privilegi";
        }
        calculate();
        user.reset();
        ASSERT_EQ(desktop.boxes.size(), 1) << c.what;
        const QString said = desktop.boxes[0].text;
        const QString expected = u"Impossibile scrivere il report "_qs + report + u": "_qs;
        EXPECT_TRUE(said.startsWith(expected)) << c.what << ": " << said.toStdString();
        if (*c.reason) {
            EXPECT_EQ(said.mid(expected.size()), QString::fromUtf8(c.reason)) << c.what;
        }
        EXPECT_GT(said.size(), expected.size()) << c.what;
        EXPECT_TRUE(desktop.opened.isEmpty()) << c.what;
        // The results are shown even though the report failed: the yield is the typical request's
        // usual one.
        EXPECT_EQ(text("txtYTMN"), u"4,0251") << c.what;
        EXPECT_EQ(QFileInfo(report).isSymLink(), before.isSymLink()) << c.what;
        EXPECT_EQ(QFileInfo(report).isDir(), before.isDir()) << c.what;
        EXPECT_EQ(folder.read("FlussiDiCassa.html"), content) << c.what;
        EXPECT_EQ(elsewhere.read("sistema"), "di sistema") << c.what;
        // The next case needs the name free. For a link to a file isDir() is false, as it looks at
        // the target, so the link itself is removed and the target stays.
        if (QFileInfo(report).isDir())
            QDir(report).removeRecursively();
        else
            QFile::remove(report);
    }
}

// Installed, the settings come from the user's configuration folder and the
// report goes to the user's cache folder, created on the way; nothing is
// written beside the program.
TEST_F(frmMainTest, InstalledReadsAndWritesTheUsersFolders) {
    // Created after the window, so the folders have to be worked out when the calculation runs,
    // not when the window is built.
    TempInstalledTree tree;
    tree.write("home/config/renditor/renditor.ini", "[GLOBALI]\nAliquotaTassazione=20\n");
    type(typicalRequest());
    window.Check1->setChecked(true);
    calculate();
    // At the default rate of 12.5 % this would be 4,0251, so the lower yield proves that the rate
    // of 20 was read from the user's configuration folder.
    EXPECT_EQ(text("txtYTMN"), u"3,6756"); // tools/typical_request.py 20 0 15
    const QString report = tree.path("home/cache/renditor/FlussiDiCassa.html");
    EXPECT_EQ(desktop.opened, QStringList{report});
    EXPECT_TRUE(tree.read("home/cache/renditor/FlussiDiCassa.html").startsWith("<"));
    // Neither the installed program's directory nor the fixture's own program folder may receive a
    // file.
    EXPECT_TRUE(QDir(tree.path("usr/bin")).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// Inflation-linked bonds: the purchases of examples/indicizzati.txt on the
// index values of 2022 the Treasury's figures read (HICPxT of February and
// March 2022, ISTAT's FOI from March 2022 to February 2023).
const QByteArray IndexValues =
    "HICPxT;2022-02;111,35\nHICPxT;2022-03;114,12\n"
    "FOI;2022-03;109,9\nFOI;2022-04;109,7\nFOI;2022-05;110,6\nFOI;2022-06;111,9\n"
    "FOI;2022-07;112,3\nFOI;2022-08;113,2\nFOI;2022-09;113,5\nFOI;2022-10;117,2\n"
    "FOI;2022-11;117,9\nFOI;2022-12;118,2\nFOI;2023-01;118,3\nFOI;2023-02;118,5\n";

// The BTP Italia 1.60 % 28 June 2030, issued at 100, bought on 15 September
// 2022 at 99 for 10,000.
Typed italianLinked() {
    // The base index is left empty, because for this kind it follows from the issue date: 28 June
    // 2022 lies 27/30 of the way from the March value to the April one, 109.9 - 0.2 * 27 / 30 =
    // 109.72. The first month of the index file is therefore needed for each date of the bond.
    return {{u"txtDataEmissione"_qs, u"28/06/2022"_qs},
            {u"txtPrezzoEmissione"_qs, u"100"_qs},
            {u"txtTassoCedolare"_qs, u"1,6"_qs},
            {u"cbxPeriodicita"_qs, u"2 - Semestrale"_qs},
            {u"txtDataPrimaCedola"_qs, u""_qs},
            {u"cbxIndicizzazione"_qs, u"Italia"_qs},
            {u"txtIndiceBase"_qs, u""_qs},
            {u"txtDataOperazione"_qs, u"15/09/2022"_qs},
            {u"txtPrezzoOperazione"_qs, u"99"_qs},
            {u"txtValoreNominale"_qs, u"10000"_qs},
            {u"txtCommissioni"_qs, u"0"_qs},
            {u"txtDataRimborso"_qs, u"28/06/2030"_qs},
            {u"txtPrezzoRimborso"_qs, u"100"_qs}};
}

// A euro-area 1.25 % bond of base index 107.78267, bought on 15 May 2022 at
// 99.82 for 10,000, without issue data.
Typed euroAreaLinked() {
    // Names the same fields as the Italian bond, so typing one after the other leaves nothing
    // behind. The empty issue fields are listed for that reason. The base index has to be typed
    // here.
    return {{u"txtDataEmissione"_qs, u""_qs},         {u"txtPrezzoEmissione"_qs, u""_qs},
            {u"txtTassoCedolare"_qs, u"1,25"_qs},     {u"cbxPeriodicita"_qs, u"2 - Semestrale"_qs},
            {u"txtDataPrimaCedola"_qs, u""_qs},       {u"cbxIndicizzazione"_qs, u"Area euro"_qs},
            {u"txtIndiceBase"_qs, u"107,78267"_qs},   {u"txtDataOperazione"_qs, u"15/05/2022"_qs},
            {u"txtPrezzoOperazione"_qs, u"99,82"_qs}, {u"txtValoreNominale"_qs, u"10000"_qs},
            {u"txtCommissioni"_qs, u"0"_qs},          {u"txtDataRimborso"_qs, u"15/09/2032"_qs},
            {u"txtPrezzoRimborso"_qs, u"100"_qs}};
}

// The read-outs of both kinds, worked out apart from the program by
// tools/linked_request.py (the coefficients by the Treasury's rule from the
// published index values, 1.04470 as it published it), and the Italian
// bond's report: each revalued coupon and each revaluation an event of its
// own, those of 28 December 2022 the Bank of Italy's 8.51056 and 63.82 per
// 1,000, each with its tax at 12.5 %.
TEST_F(frmMainTest, ALinkedBondsReadOutsAndReport) {
    folder.write("indici.txt", IndexValues);
    struct Case {
        const char* what;
        Typed fields;
        std::vector<std::pair<const char*, const char*>> readOuts;
        const char* projected;
    };
    // The coefficient is the index of the trade date over the base. For Italy, 15 September reads
    // June and July: 111.9 + 0.4 * 14 / 30 = 112.0867, over 109.72 gives 1,02157. For the euro
    // area, 15 May reads February and March: 111.35 + 2.77 * 14 / 31 = 112.601, over 107.78267
    // gives 1,0447. Estimates start at the month after the last one in the file and end two months
    // before the redemption month, hence 2030-04 and 2032-07.
    const Case cases[] = {
        {"Italy",
         italianLinked(),
         {{"txtRateoCorrente", "0,345"},
          {"txtcontrovalore", "10144,42"},
          {"txtYTML", "4,4916"},
          {"txtYTMN", "3,8735"},
          {"txtCoefficienteIndicizzazione", "1,02157"},
          {"txtYTMRL", "1,7442"},
          {"txtYTMRN", "1,5262"}},
         "Indici stimati dal 2023-03 al 2030-04 all'inflazione attesa del 2 % annuo"},
        {"euro area",
         euroAreaLinked(),
         {{"txtRateoCorrente", "0,207"},
          {"txtcontrovalore", "10447,14"},
          {"txtYTML", "3,4276"},
          {"txtYTMN", "2,9911"},
          {"txtCoefficienteIndicizzazione", "1,0447"},
          {"txtYTMRL", "1,2713"},
          {"txtYTMRN", "1,112"}},
         "Indici stimati dal 2022-04 al 2032-07 all'inflazione attesa del 2 % annuo"},
    };
    window.Check1->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type(c.fields);
        calculate();
        ASSERT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
        for (const auto& [name, value] : c.readOuts)
            EXPECT_EQ(text(name), QString::fromUtf8(value)) << name;
        EXPECT_EQ(window.lblIndiciStimati->text(), QString::fromUtf8(c.projected));
    }

    type(italianLinked());
    calculate();
    const QString report = QString::fromLatin1(folder.read("FlussiDiCassa.html"));
    // Finds a cash flow by its date and description and returns the amount as printed. It searches
    // for the two cells and the opening of the third exactly as the page writes them, then cuts up
    // to the next line end. A missing row gives a text that shows up in the failure. The first
    // match is taken, so the pair should be unique in the page.
    const auto row = [&](const char* date, const char* description) {
        const QString start = u"<TD align=\"center\">\r\n"_qs + QLatin1String(date) +
                              u"\r\n</TD>\r\n<TD>\r\n"_qs + QLatin1String(description) +
                              u"\r\n</TD>\r\n<TD align=\"right\">\r\n"_qs;
        const auto at = report.indexOf(start);
        return at < 0 ? u"(manca)"_qs
                      : report.mid(at + start.size(),
                                   report.indexOf(u'\r', at + start.size()) - at - start.size());
    };
    // 10,000 * 0.99 and 10,000 * 0.003454, times 1.02157.
    EXPECT_EQ(row("15/09/2022", "Acquisto titolo(valore nominale rivalutato)"), u"-10113,543");
    // With the purchase row this gives the consideration read above: 10,113.543 + 35.285, less
    // 12.5 % tax on the 35.285, is 10,144.42.
    EXPECT_EQ(row("15/09/2022", "Acquisto titolo(rateo lordo rivalutato)"), u"-35,285");
    // On 28 December the index is 113.5 + 3.7 * 27 / 31 = 116.7226, and over 109.72 the
    // coefficient is 1.06382. The coupon of 80 becomes 85.106, and the capital earns 6.382 % of
    // 10,000, paid out on the same day. Each of the two is taxed at 12.5 % in a row of its own.
    EXPECT_EQ(row("28/12/2022", "Incasso cedola lorda rivalutata"), u"85,106");
    EXPECT_EQ(row("28/12/2022", "Tassazione cedola"), u"-10,638");
    EXPECT_EQ(row("28/12/2022", "Incasso rivalutazione capitale"), u"638,200");
    EXPECT_EQ(row("28/12/2022", "Tassazione rivalutazione capitale"), u"-79,775");
    // One for each half-yearly date from December 2022 to June 2030.
    EXPECT_EQ(report.count(u"Incasso rivalutazione capitale"_qs), 16);
    for (const auto& [label, value] :
         {std::pair{"Indicizzazione", "Italia (FOI)"}, std::pair{"Inflazione attesa annua", "2"},
          std::pair{"Coefficiente di indicizzazione", "1,02157"},
          std::pair{"Yield to maturity reale(lordo)", "1,744"},
          std::pair{"Indici stimati", "dal 2023-03 al 2030-04"}})
        EXPECT_TRUE(
            report.contains(u"<TD>"_qs + QString::fromUtf8(label) + u"</TD>\r\n<TD align=\""_qs))
            << label;
    EXPECT_TRUE(report.contains(u">Italia (FOI)</TD>"_qs));
    EXPECT_TRUE(report.contains(u">dal 2023-03 al 2030-04</TD>"_qs));

    // A bond that is not linked after it: the linked read-outs are emptied.
    type(typicalRequest());
    // Needed because the typical request does not name this list, which would otherwise still say
    // Italy.
    window.cbxIndicizzazione->setCurrentIndex(0);
    calculate();
    EXPECT_EQ(text("txtYTMN"), u"4,0251");
    for (const char* name : {"txtCoefficienteIndicizzazione", "txtYTMRL", "txtYTMRN"})
        EXPECT_EQ(text(name), u"") << name;
    EXPECT_EQ(window.lblIndiciStimati->text(), u"");
}

// What a linked bond needs, in the batch's words where the batch has them: a
// base index for a euro-area bond (its field is open for it alone), an issue
// date for an Italian one, paid twice a year, and the redemption at par.
TEST_F(frmMainTest, ALinkedBondsOwnInputsAreChecked) {
    folder.write("indici.txt", IndexValues);
    // The field is closed when the window opens; of the two indexations, entry 1, the euro area,
    // opens it and entry 2, Italy, closes it again.
    EXPECT_FALSE(window.txtIndiceBase->isEnabled());
    window.cbxIndicizzazione->setCurrentIndex(1);
    EXPECT_TRUE(window.txtIndiceBase->isEnabled());
    window.cbxIndicizzazione->setCurrentIndex(2);
    EXPECT_FALSE(window.txtIndiceBase->isEnabled());
    struct Case {
        const char* what;
        Typed fields;
        QStringList messages; // none: calculated
    };
    // Takes the map by value, so the changes go into a copy that is handed back.
    const auto with = [](Typed fields, std::initializer_list<std::pair<QString, QString>> changes) {
        for (const auto& [name, value] : changes)
            fields[name] = value;
        return fields;
    };
    // A base may have five decimals, like 107,78267, but not six. An Italian bond needs its issue
    // date, from which its base index comes, and can do without the issue price; once the same
    // bond is not linked, the missing price is an error again.
    const Case cases[] = {
        {"euro area without a base",
         with(euroAreaLinked(), {{u"txtIndiceBase"_qs, u""_qs}}),
         {u"Indice base non valorizzato"_qs}},
        {"a base that is no number",
         with(euroAreaLinked(), {{u"txtIndiceBase"_qs, u"cento"_qs}}),
         {u"Indice base non corretto"_qs}},
        {"a base with six decimals",
         with(euroAreaLinked(), {{u"txtIndiceBase"_qs, u"107,782671"_qs}}),
         {u"Indice base non corretto"_qs}},
        // Typed, then another indexation chosen: the field is not read.
        {"a base left in the field of an Italian bond",
         with(italianLinked(), {{u"txtIndiceBase"_qs, u"cento"_qs}}),
         {}},
        {"an Italian bond without issue data",
         with(italianLinked(),
              {{u"txtDataEmissione"_qs, u""_qs}, {u"txtPrezzoEmissione"_qs, u""_qs}}),
         {u"Data emissione non valorizzata: un titolo indicizzato all'Italia la richiede"_qs}},
        {"an Italian bond with its issue date alone",
         with(italianLinked(), {{u"txtPrezzoEmissione"_qs, u""_qs}}),
         {}},
        {"an Italian bond paid four times a year",
         with(italianLinked(), {{u"cbxPeriodicita"_qs, u"4 - Trimestrale"_qs}}),
         {u"Periodicità cedola di un titolo indicizzato all'Italia non semestrale"_qs}},
        {"a linked bond redeemed above par",
         with(euroAreaLinked(), {{u"txtPrezzoRimborso"_qs, u"101"_qs}}),
         {u"Prezzo rimborso di un titolo indicizzato diverso da 100"_qs}},
        // Not linked, the issue data go together as ever.
        {"the issue date alone of a bond not linked",
         with(italianLinked(),
              {{u"cbxIndicizzazione"_qs, u"Nessuna"_qs}, {u"txtPrezzoEmissione"_qs, u""_qs}}),
         {u"Prezzo emissione non valorizzato"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.boxes.clear();
        // Keeps the yield of an accepted case from hiding the refusal of the next.
        window.txtYTMN->clear();
        type(c.fields);
        calculate();
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(text("txtYTMN").isEmpty(), !c.messages.isEmpty());
    }
}

// A month the bond needs that the file lacks stops the calculation, naming it
// and the file; lines of the file that were not used are said in one box after
// the results the others gave; so is a file that could not be read.
TEST_F(frmMainTest, WhatTheIndexFileLacksOrRefusesIsSaid) {
    const QString path = folder.path("indici.txt");
    // No index file exists yet. March 2022 is the month named because the base of a bond issued in
    // June reads March and April.
    type(italianLinked());
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Calcolo non eseguibile: manca l'indice FOI di 2022-03: nessun valore "
                          u"della serie FOI (il file degli indici "_qs +
                          path + u" non c'è)"_qs});
    EXPECT_EQ(text("txtYTMN"), u"");

    // Cuts the text at the April line, which drops March and the other series before it, so the
    // message can name the first month that is known.
    folder.write("indici.txt", IndexValues.mid(IndexValues.indexOf("FOI;2022-04")));
    desktop.boxes.clear();
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Calcolo non eseguibile: manca l'indice FOI di 2022-03: il primo mese "
                          u"noto è 2022-04 (file degli indici "_qs +
                          path + u")"_qs});

    folder.write("indici.txt", IndexValues + "FOI;2023-13;119\nFOI;2022-05;110,7\n");
    desktop.boxes.clear();
    calculate();
    EXPECT_EQ(text("txtYTMN"), u"3,8735");
    ASSERT_EQ(desktop.boxes.size(), 1);
    // A warning and not an error, because the results were given.
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(
        desktop.texts(),
        QStringList{u"Righe del file degli indici non usate:\r\n - file degli indici "_qs + path +
                    u", riga 15: mese 13 inesistente: 2023-13\r\n - file degli "
                    u"indici "_qs +
                    path + u", riga 16: mese 2022-05 della serie FOI già dato alla riga 5"_qs});

    QFile::remove(path);
    // With a folder under the name, the calculation stops for lack of values and a second box then
    // says why the file gave none; the order of the two is part of the check.
    QDir().mkpath(path);
    desktop.boxes.clear();
    calculate();
    EXPECT_EQ(
        desktop.texts(),
        (QStringList{u"Calcolo non eseguibile: manca l'indice FOI di 2022-03: nessun valore "
                     u"della serie FOI (il file degli indici "_qs +
                         path + u" non si è potuto leggere)"_qs,
                     u"Il file degli indici non è stato letto:\r\n - impossibile leggere "
                     u"il file degli indici "_qs +
                         path + u" (è una cartella, non un file): nessun indice disponibile"_qs}));
    QDir(path).removeRecursively();
}

// The settings file's InflazioneAttesa: the nominal yields of a linked bond at
// it (tools/linked_request.py 0), a bad one refused; a bond not linked never
// reads it.
TEST_F(frmMainTest, TheExpectedInflationOfTheSettingsFile) {
    folder.write("indici.txt", IndexValues);
    // With prices expected to stand still the nominal yields fall, from 4,4916 to 2,5764 gross.
    // The real gross yield stays at 1,7442, the figure also found at the default of 2 %, so it
    // does not depend on the setting.
    folder.write("renditor.ini", "[GLOBALI]\nInflazioneAttesa=0\n");
    type(italianLinked());
    calculate();
    ASSERT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'|').toStdString();
    EXPECT_EQ(text("txtYTML"), u"2,5764");
    EXPECT_EQ(text("txtYTMN"), u"2,2065");
    EXPECT_EQ(text("txtYTMRL"), u"1,7442");
    EXPECT_EQ(window.lblIndiciStimati->text(),
              u"Indici stimati dal 2023-03 al 2030-04 all'inflazione attesa del 0 % annuo");

    // One above the highest value allowed. The message repeats the value and the range, and no
    // yield is shown.
    folder.write("renditor.ini", "[GLOBALI]\nInflazioneAttesa=51\n");
    window.txtYTMN->clear();
    calculate();
    EXPECT_EQ(desktop.texts(), QStringList{u"Inflazione attesa non valida nel file renditor.ini: "
                                           u"51 (un numero da -50 a 50)"_qs});
    EXPECT_EQ(text("txtYTMN"), u"");
    desktop.boxes.clear();
    // The file still holds the refused 51, and a bond without indexation is calculated all the
    // same. The indexation list has to be reset as well, since the typical request leaves it
    // alone.
    type(typicalRequest());
    window.cbxIndicizzazione->setCurrentIndex(0);
    calculate();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(text("txtYTMN"), u"4,0251");
}

} // namespace
