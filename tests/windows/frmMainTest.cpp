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
    frmMainTest() : m_locale("it_IT") {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }

    void type(const Typed& fields) {
        for (const auto& [name, text] : fields) {
            if (auto* combo = window.findChild<QComboBox*>(name)) {
                combo->setCurrentIndex(combo->findText(text));
                continue;
            }
            auto* edit = window.findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr) << name.toStdString();
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }

    void calculate() { QTest::mouseClick(window.Command1, Qt::LeftButton); }

    QString text(const char* name) const {
        return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // The messages of the one error box, without its fixed lines.
    QStringList messages() const {
        if (desktop.boxes.isEmpty())
            return {};
        QStringList lines = desktop.boxes.last().text.split(QStringLiteral("\r\n"));
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(u" - "))
                found << line.mid(3);
        return found;
    }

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
    EXPECT_EQ(window.cbxPeriodicita->currentIndex(), -1);
    EXPECT_FALSE(window.cbxPeriodicita->isEditable());
    EXPECT_FALSE(window.txtDataUltimaCedola->isEnabled());
    EXPECT_TRUE(window.txtYTMN->font().bold());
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
    EXPECT_EQ(text("txtRateoCorrente"), u"1,576");
    EXPECT_EQ(text("txtcontrovalore"), u"9984,94");
    EXPECT_EQ(text("txtCY"), u"4,0609");
    EXPECT_EQ(text("txtCAY"), u"4,6366");
    EXPECT_EQ(text("txtYTML"), u"4,6064");
    EXPECT_EQ(text("txtYTMN"), u"4,0251");
    // No capital gain once the issue discount is taxed apart: the exchange's
    // net yield is the same.
    EXPECT_EQ(text("txtYTMNBorsa"), u"4,0251");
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
    LocaleScope locale(row.qtName);
    const QString decimal = QString::fromUtf8(row.decimal);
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

INSTANTIATE_TEST_SUITE_P(Locales, frmMainLocaleTest, ::testing::ValuesIn(TestLocales),
                         [](const auto& info) { return std::string(info.param.qtName); });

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
        fields[QString::fromLatin1(row.control)] = row.value;
        desktop.boxes.clear();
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
    window.Check1->setChecked(true);
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Calcolo non eseguibile: valore nominale uguale a zero"_qs});
    EXPECT_FALSE(folder.exists("FlussiDiCassa.html"));
}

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
    type(typicalRequest());
    for (const SettingsFileCase& c : SettingsFileCases) {
        SCOPED_TRACE(c.what);
        QDir(folder.path("renditor.ini")).removeRecursively();
        QFile::remove(folder.path("renditor.ini"));
        if (c.outcome == SettingsFileCase::Outcome::Unreadable)
            QDir().mkpath(folder.path("renditor.ini"));
        else if (!c.file.isEmpty())
            folder.write("renditor.ini", c.file);
        desktop.boxes.clear();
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
        EXPECT_EQ(page.count("Imposta di bollo"), charges == 0 ? 0 : charges + 1) << file;
        if (charges != 0) {
            EXPECT_GT(page.lastIndexOf("Imposta di bollo"),
                      page.lastIndexOf("Addebito scarto di emissione"));
            for (const char* day : {"31/12/2006", "31/12/2007", "31/12/2008"})
                EXPECT_TRUE(page.contains(day)) << day;
        }
    }
}

TEST_F(frmMainTest, AnUnreadableSettingsFileStopsTheCalculation) {
    QDir().mkpath(folder.path("renditor.ini"));
    type(typicalRequest());
    calculate();
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Impossibile leggere il file delle impostazioni "_qs +
                          folder.path("renditor.ini") + u": è una cartella, non un file"_qs});
    EXPECT_EQ(text("txtYTMN"), u"");
}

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
    Typed named = btp2034;
    named[u"txtDataPrimaCedola"_qs] = u"01/07/2024"_qs;
    Typed btp2036 = btp2034;
    btp2036[u"txtDataEmissione"_qs] = u"18/02/2020"_qs;
    btp2036[u"txtTassoCedolare"_qs] = u"1,45"_qs;
    btp2036[u"txtDataOperazione"_qs] = u"01/06/2020"_qs;
    btp2036[u"txtDataRimborso"_qs] = u"01/03/2036"_qs;
    btp2036[u"txtDataPrimaCedola"_qs] = u"01/09/2020"_qs;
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
        EXPECT_TRUE(report.mid(coupon, 80).contains(QString::fromUtf8(c.firstCoupon)));
        const QString given = c.fields.at(u"txtDataPrimaCedola"_qs);
        EXPECT_EQ(
            report.contains(u"<TD>Data prima cedola</TD>\r\n<TD align=\"center\">"_qs + given),
            !given.isEmpty());
    }

    // A first coupon date needs the issue date, whose interest it pays.
    Typed withoutIssue = named;
    withoutIssue[u"txtDataEmissione"_qs] = QString();
    withoutIssue[u"txtPrezzoEmissione"_qs] = QString();
    type(withoutIssue);
    calculate();
    EXPECT_EQ(messages(), QStringList{u"Data prima cedola senza dati di emissione"_qs});
}

// A bill's report gives the issuer's simple yield: 153 days at 98.720, 3.0508 %.
TEST_F(frmMainTest, ABillsReportGivesItsSimpleYield) {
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
    EXPECT_TRUE(folder.read("FlussiDiCassa.html")
                    .contains("<TD>Rendimento semplice</TD>\r\n<TD align=\"right\">3,051</TD>"));
}

TEST_F(frmMainTest, ReportIsWrittenAndOpenedOnlyWhenAsked) {
    type(typicalRequest());
    calculate();
    EXPECT_FALSE(folder.exists("FlussiDiCassa.html"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    window.Check1->setChecked(true);
    calculate();
    const QString path = folder.path("FlussiDiCassa.html");
    EXPECT_EQ(desktop.opened, QStringList{path});
    EXPECT_EQ(folder.read("FlussiDiCassa.html"), golden());

    // A second calculation rewrites the page.
    folder.write("FlussiDiCassa.html", "vecchio");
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
    TempFolder elsewhere;
    elsewhere.write("sistema", "di sistema");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;                     // after "Impossibile scrivere il report PATH: "
        enum { Anyone, Unprivileged, Root } as; // who acts it out
    };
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
        EXPECT_EQ(text("txtYTMN"), u"4,0251") << c.what;
        EXPECT_EQ(QFileInfo(report).isSymLink(), before.isSymLink()) << c.what;
        EXPECT_EQ(QFileInfo(report).isDir(), before.isDir()) << c.what;
        EXPECT_EQ(folder.read("FlussiDiCassa.html"), content) << c.what;
        EXPECT_EQ(elsewhere.read("sistema"), "di sistema") << c.what;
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
    TempInstalledTree tree;
    tree.write("home/config/renditor/renditor.ini", "[GLOBALI]\nAliquotaTassazione=20\n");
    type(typicalRequest());
    window.Check1->setChecked(true);
    calculate();
    EXPECT_EQ(text("txtYTMN"), u"3,6756"); // tools/typical_request.py 20 0 15
    const QString report = tree.path("home/cache/renditor/FlussiDiCassa.html");
    EXPECT_EQ(desktop.opened, QStringList{report});
    EXPECT_TRUE(tree.read("home/cache/renditor/FlussiDiCassa.html").startsWith("<"));
    EXPECT_TRUE(QDir(tree.path("usr/bin")).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
