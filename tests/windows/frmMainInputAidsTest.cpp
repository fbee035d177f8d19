/*
 * Drives the main window's typing aids and its dialogs with simulated keys and clicks, then checks
 * the field texts, the recorded message boxes and the window that opened. The fixture shows one
 * window under an Italian locale, and the tests act on its public controls. A modal window holds
 * up the click that opens it, so a test hands its callback to onNextModal before clicking. That
 * callback has to end the modal window, or the click would not return.
 */
#include "windows/frmCommissioni.h"
#include "windows/frmMain.h"

#include "platform/LocaleText.h"

#include "LocaleScope.h"
#include "ModalHelper.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"
#include "TodayScope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

class frmMainInputAidsTest : public ::testing::Test {
protected:
    frmMainInputAidsTest() : m_locale("it_IT") { window.show(); }

    void clickLabel() { QTest::mouseClick(window.LblCommissioni, Qt::LeftButton); }

    // The window is declared last, so it is built when the folder, the recorder and the locale are
    // in place, and is destroyed before them.
    TempProgramFolder folder;
    RecordingToolkit desktop;
    LocaleScope m_locale;
    frmMain window;
};

TEST_F(frmMainInputAidsTest, CommaAndPointTypeTheDecimalSeparator) {
    for (QLineEdit* field : {window.txtPrezzoEmissione, window.txtPrezzoOperazione,
                             window.txtPrezzoRimborso, window.txtTassoCedolare}) {
        // The point becomes a comma, the comma stays, and the second separator and the letter go
        // through: the aid swaps characters and does not validate.
        QTest::keyClicks(field, u"98.5,a"_qs);
        EXPECT_EQ(field->text(), u"98,5,a") << field->objectName().toStdString();
    }
    QTest::keyClicks(window.txtValoreNominale, u"1.000"_qs); // no filter
    EXPECT_EQ(window.txtValoreNominale->text(), u"1.000");

    // The locale changes while the window is open, so the separator has to be looked up at each
    // key, not kept from the start.
    LocaleScope english("en_US");
    window.txtPrezzoOperazione->clear();
    QTest::keyClicks(window.txtPrezzoOperazione, u"98,5"_qs);
    EXPECT_EQ(window.txtPrezzoOperazione->text(), u"98.5");
}

TEST_F(frmMainInputAidsTest, DoubleClicksFillTheUsualValues) {
    // A value already typed shows that the double click replaces the text, not just fills an empty
    // field.
    window.txtValoreNominale->setText(u"250"_qs);
    QTest::mouseDClick(window.txtValoreNominale, Qt::LeftButton);
    EXPECT_EQ(window.txtValoreNominale->text(), u"1000");
    QTest::mouseDClick(window.txtPrezzoRimborso, Qt::LeftButton);
    EXPECT_EQ(window.txtPrezzoRimborso->text(), u"100");
    // A fixed day keeps the window's date and the expected one equal across midnight. It is a
    // Saturday, and the date is still entered unchanged.
    const TodayScope fixed(Date::fromYmd(2026, 12, 26).value());
    QTest::mouseDClick(window.txtDataOperazione, Qt::LeftButton);
    EXPECT_EQ(window.txtDataOperazione->text(), dateText(today()));
    // The trade price has no usual value, so it stays empty.
    QTest::mouseDClick(window.txtPrezzoOperazione, Qt::LeftButton);
    EXPECT_EQ(window.txtPrezzoOperazione->text(), u"");
}

TEST_F(frmMainInputAidsTest, CommissionLabelChecksNominalAndPriceFirst) {
    struct Case {
        const char *nominal, *price, *message;
    };
    // The first row leaves both fields empty and expects the nominal's message alone: the check
    // stops at the first failure, nominal before price.
    const Case cases[] = {
        {"", "", "Valorizzare il valore nominale"},
        {"abc", "98", "Verificare il valore nominale"},
        {"-1", "98", "Verificare il valore nominale"},
        {"1000", "", "Valorizzare il prezzo dell'operazione"},
        {"1000", "x", "Verificare il prezzo dell'operazione"},
        {"1000", "-0,5", "Verificare il prezzo dell'operazione"},
    };
    for (const Case& c : cases) {
        desktop.boxes.clear();
        window.txtValoreNominale->setText(QString::fromUtf8(c.nominal));
        window.txtPrezzoOperazione->setText(QString::fromUtf8(c.price));
        clickLabel();
        ASSERT_EQ(desktop.boxes.size(), 1) << c.message;
        EXPECT_EQ(desktop.boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Critical);
        // The commission window does not exist until a click passes both checks.
        EXPECT_EQ(window.commissionWindow(), nullptr);
    }
}

TEST_F(frmMainInputAidsTest, CommissionComesBackFromTheWindow) {
    // Written with the main window already open: the scenarios are read when the commission window
    // is shown.
    folder.write("renditor.ini",
                 "[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Base\nScenario1Percentuale=0,19\n"
                 "Scenario1Massima=25\nScenario1Minima=5\n");
    window.txtValoreNominale->setText(u"10000,5"_qs);
    window.txtPrezzoOperazione->setText(u"98,5"_qs);
    QString nominalShown;
    bool centred = false;
    onNextModal([&](QWidget* modal) {
        auto* commissions = qobject_cast<frmCommissioni*>(modal);
        ASSERT_NE(commissions, nullptr);
        nominalShown = commissions->txtNominale->text();
        const QPoint middle = commissions->geometry().center();
        // One pixel of tolerance, because center() rounds to whole pixels when a side is even.
        centred = std::abs(middle.x() - window.geometry().center().x()) <= 1 &&
                  std::abs(middle.y() - window.geometry().center().y()) <= 1;
        QTest::mouseClick(commissions->btnConferma, Qt::LeftButton);
    });
    clickLabel();
    EXPECT_EQ(nominalShown, u"10000,5"); // not rounded on the way
    EXPECT_TRUE(centred);
    // 0.19 % of 10,000.5 at 98.5, worth 9,850.4925: within the scenario's 5 to 25.
    EXPECT_EQ(window.txtCommissioni->text(), u"18,71593575");

    // Nominal and price of 0 are accepted; the close box still hands back.
    window.txtValoreNominale->setText(u"0"_qs);
    window.txtPrezzoOperazione->setText(u"0"_qs);
    onNextModal([](QWidget* modal) { modal->close(); });
    clickLabel();
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(window.txtCommissioni->text(), u"5"); // the first scenario at once: the minimum
}

// One commission window serves the whole run: what it computed outlives each
// showing, and every showing loads the stored scenarios once.
TEST_F(frmMainInputAidsTest, EveryClickShowsTheSameCommissionWindow) {
    window.txtValoreNominale->setText(u"10000"_qs);
    window.txtPrezzoOperazione->setText(u"98,5"_qs);
    // A dynamic property lives as long as its object, so finding it again proves the window is the
    // same one; a new window could reuse an old address.
    const char* seen = "giaMostrata";
    QList<bool> again;
    QList<int> listed;
    auto showing = [&](const std::function<void(frmCommissioni*)>& use) {
        onNextModal([&, use](QWidget* modal) {
            auto* commissions = qobject_cast<frmCommissioni*>(modal);
            ASSERT_NE(commissions, nullptr);
            // Read before it is set, so the first showing records false.
            again << modal->property(seen).toBool();
            modal->setProperty(seen, true);
            listed << commissions->cbxScenario->count();
            use(commissions);
            modal->close();
        });
        clickLabel();
    };

    // No scenario is stored yet, so the terms are typed: 0.19 % of 10,000 at 98.5, worth 9,850, is
    // 18.715, between 5 and 25.
    showing([](frmCommissioni* commissions) {
        for (auto [field, text] :
             {std::pair{commissions->txtComPerc, "0,19"}, std::pair{commissions->txtComMin, "5"},
              std::pair{commissions->txtComMax, "25"}})
            field->setText(QString::fromLatin1(text));
        QTest::mouseClick(commissions->btnCalcola, Qt::LeftButton);
    });
    EXPECT_EQ(window.txtCommissioni->text(), u"18,715");
    // Closed at once, with nothing stored: the commission of the last showing.
    showing([](frmCommissioni*) {});
    EXPECT_EQ(window.txtCommissioni->text(), u"18,715");

    folder.write("renditor.ini",
                 "[COMMISSIONI]\nScenari=2\nScenario1Descrizione=Base\nScenario1Percentuale=1\n"
                 "Scenario2Descrizione=Altro\nScenario2Percentuale=2\n");
    // Two showings with the same file: a list filled without being emptied would count 4 the
    // second time.
    showing([](frmCommissioni*) {});
    showing([](frmCommissioni*) {});
    EXPECT_EQ(again, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(listed, (QList<int>{0, 0, 2, 2}));
    EXPECT_NE(window.commissionWindow(), nullptr);
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(frmMainInputAidsTest, EscDoesNotCloseTheMainWindow) {
    window.txtPrezzoOperazione->setFocus();
    // Sent to a field and then to the window, as a line edit passes an Escape it does not use on
    // to its parent.
    QTest::keyClick(window.txtPrezzoOperazione, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(frmMainInputAidsTest, AboutButtonOpensTheAboutWindow) {
    QString caption;
    // Escape ends the modal window, which lets the click below return.
    onNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(window.Command2, Qt::LeftButton);
    EXPECT_EQ(caption, u"Informazioni su Renditor");
}

} // namespace
