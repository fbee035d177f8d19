// What a user who cannot see the windows, or works without a mouse, meets:
// every field named for assistive technologies, Tab walking the windows as
// they read, and the typical purchase and a commission scenario entered and
// confirmed with keys alone.
#include "windows/frmAbout.h"
#include "windows/frmCommissioni.h"
#include "windows/frmMain.h"

#include "platform/Toolkit.h"

#include "LocaleScope.h"
#include "ModalHelper.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace renditor;

namespace {

QString accessible(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// The About window's links, as a build may name them.
const frmAbout::Addresses Addresses{u"aiuto@renditor.example"_qs, u"https://renditor.example/"_qs};

class KeyboardAndAccessTest : public ::testing::Test {
protected:
    KeyboardAndAccessTest() : m_locale("it_IT") { NomeApplicazione = QStringLiteral("Renditor"); }
    TempProgramFolder folder;
    RecordingToolkit desktop;
    LocaleScope m_locale;
};

// Each field by its name, its accessible name and, for a read-out whose label
// carries a unit, the unit as its description.
TEST_F(KeyboardAndAccessTest, EveryFieldIsNamedAfterItsLabelAndNoTwoAlike) {
    struct Field {
        const char *name, *accessibleName, *unit;
    };
    const std::map<std::string, std::vector<Field>> windows = {
        {"frmMain",
         {{"txtDataEmissione", "Data emissione", ""},
          {"txtPrezzoEmissione", "Prezzo emissione", ""},
          {"txtTassoCedolare", "Tasso cedolare(%)", ""},
          {"cbxPeriodicita", "Periodicità cedola", ""},
          {"txtDataPrimaCedola", "Data prima cedola", ""},
          {"txtDataOperazione", "Data operazione", ""},
          {"txtValoreNominale", "Valore Nominale", ""},
          {"txtPrezzoOperazione", "Prezzo operazione", ""},
          {"txtCommissioni", "Commissioni", ""},
          {"txtDataUltimaCedola", "Data Ultima Cedola staccata", ""},
          {"txtDataRimborso", "Data rimborso", ""},
          {"txtPrezzoRimborso", "Prezzo rimborso", ""},
          {"txtRateoCorrente", "Rateo lordo corrente(%)", "percentuale"},
          {"txtcontrovalore", "Controvalore operazione di acquisto(in divisa)", "in divisa"},
          {"txtCY", "Current yield(lordo)", ""},
          {"txtCAY", "Adjusted current yield(lordo)", ""},
          {"txtYTML", "Yield to maturity(lordo)", ""},
          {"txtYTMN", "Yield to maturity(netto)", ""},
          {"txtYTMNBorsa", "Yield to maturity(netto Borsa)",
           "senza la tassazione del capital gain"},
          {"txtTTM", "Time to maturity(in anni)", "in anni"},
          {"txtDuration", "Macaulay Duration(in anni)", "in anni"},
          {"txtMduration", "Modified duration(in anni)", "in anni"},
          {"txtConvessita", "Convessità", "in anni al quadrato"},
          {"Check1", "Genera report in HTML", ""},
          {"Command1", "Calcola", ""},
          {"Command2", "Informazioni su..", ""}}},
        {"frmCommissioni",
         {{"cbxScenario", "Scenario", ""},
          {"txtComPerc", "Commissioni di negoziazione(%)", ""},
          {"txtComMin", "Minimo(in divisa)", ""},
          {"txtComMax", "Massimo(in divisa)", ""},
          {"txtNominale", "Nominale", ""},
          {"txtPrezzoOperazione", "Prezzo operazione", ""},
          {"txtCommissioni", "Commissioni calcolate", ""},
          {"Command1", "Elimina", ""},
          {"Command2", "Salva", ""},
          {"btnCalcola", "Calcola", ""},
          {"btnConferma", "Conferma", ""}}},
        {"frmAbout",
         {{"Label5", "https://renditor.example/", ""},
          {"Label3", "aiuto@renditor.example", ""},
          {"cmdOK", "OK", ""}}},
    };
    frmMain main;
    frmCommissioni commissions;
    frmAbout about(nullptr, Addresses);
    const std::map<std::string, QWidget*> opened = {
        {"frmMain", &main}, {"frmCommissioni", &commissions}, {"frmAbout", &about}};
    for (const auto& [windowName, fields] : windows) {
        QWidget* window = opened.at(windowName);
        QStringList names;
        for (const Field& f : fields) {
            auto* widget = window->findChild<QWidget*>(QString::fromLatin1(f.name));
            ASSERT_NE(widget, nullptr) << windowName << ' ' << f.name;
            const QString name = accessible(widget, QAccessible::Name);
            EXPECT_EQ(name, QString::fromUtf8(f.accessibleName)) << windowName << ' ' << f.name;
            if (*f.unit) {
                EXPECT_EQ(accessible(widget, QAccessible::Description), QString::fromUtf8(f.unit))
                    << windowName << ' ' << f.name;
            }
            EXPECT_FALSE(names.contains(name))
                << windowName << ": two fields named " << name.toStdString();
            names << name;
        }
    }
}

// Shown, active and holding the focus: the focus may arrive a little after
// the activation, on a loaded machine, and keys go where it is.
::testing::AssertionResult readyForKeys(QWidget* window) {
    if (!QTest::qWaitForWindowActive(window, 60000))
        return ::testing::AssertionFailure() << "the window never became active";
    if (!QTest::qWaitFor(
            [&] {
                return QApplication::focusWidget() &&
                       QApplication::focusWidget()->window() == window;
            },
            60000))
        return ::testing::AssertionFailure() << "the focus never came into the window";
    return ::testing::AssertionSuccess();
}

// The widgets Tab reaches from the first, in order, until it comes round.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    if (!first)
        return chain;
    chain << first;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == first || now->window() != window)
            break;
        chain << now;
    }
    return chain;
}

QStringList namesOf(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets)
        names << w->objectName();
    return names;
}

TEST_F(KeyboardAndAccessTest, TabWalksEachWindowAsItReads) {
    frmMain main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(readyForKeys(&main));
    EXPECT_EQ(namesOf(tabChain(&main)),
              (QStringList{u"txtDataEmissione"_qs, u"txtPrezzoEmissione"_qs, u"txtTassoCedolare"_qs,
                           u"cbxPeriodicita"_qs, u"txtDataPrimaCedola"_qs, u"txtDataOperazione"_qs,
                           u"txtValoreNominale"_qs, u"txtPrezzoOperazione"_qs, u"LblCommissioni"_qs,
                           u"txtCommissioni"_qs, u"txtDataRimborso"_qs, u"txtPrezzoRimborso"_qs,
                           u"Check1"_qs, u"Command2"_qs, u"Command1"_qs}));
    main.close();

    frmCommissioni commissions;
    commissions.show();
    commissions.activateWindow();
    ASSERT_TRUE(readyForKeys(&commissions));
    QStringList chain = namesOf(tabChain(&commissions));
    // The scenario list's own text field stands for the list.
    if (!chain.isEmpty() && chain.first().isEmpty())
        chain.first() = u"cbxScenario"_qs;
    EXPECT_EQ(chain, (QStringList{u"cbxScenario"_qs, u"Command1"_qs, u"Command2"_qs,
                                  u"txtComPerc"_qs, u"txtComMin"_qs, u"txtComMax"_qs,
                                  u"txtCommissioni"_qs, u"btnCalcola"_qs, u"btnConferma"_qs}));
    commissions.close();

    frmMain owner;
    frmAbout about(&owner, Addresses);
    about.show();
    about.activateWindow();
    ASSERT_TRUE(readyForKeys(&about));
    EXPECT_EQ(namesOf(tabChain(&about)), (QStringList{u"cmdOK"_qs, u"Label5"_qs, u"Label3"_qs}));
    // Enter on a link opens it, as a click does.
    QTest::keyClick(about.Label5, Qt::Key_Return);
    EXPECT_EQ(desktop.opened, QStringList{Addresses.homePage});
}

// Presses Tab until `target` has the focus, at most `presses` times.
bool tabTo(QWidget* target, int presses) {
    for (int i = 0; i < presses && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// Typed key by key from the first field, Tab between fields, the frequency
// chosen with the arrow keys.
TEST_F(KeyboardAndAccessTest, TheTypicalRequestIsCalculatedWithKeysAlone) {
    frmMain main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(readyForKeys(&main));
    const auto typeAndTab = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    for (const char* text : {"01/03/2004", "97", "4"})
        typeAndTab(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // No first coupon date, then the purchase.
    for (const char* text : {"", "24/07/2006", "10000", "98.5", "", "15", "01/03/2009", "100"})
        typeAndTab(text);
    // The report box, Informazioni su.., then Calcola, pressed with Space.
    EXPECT_TRUE(tabTo(main.Command1, 3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(main.Command1->shortcut(), QKeySequence(u"Alt+C"_qs));

    EXPECT_EQ(main.cbxPeriodicita->currentText(), u"2 - Semestrale");
    EXPECT_EQ(main.txtPrezzoOperazione->text(), u"98,5");
    EXPECT_EQ(main.txtYTMN->text(), u"4,0251");
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'\n').toStdString();
}

// From the main window's commission link to a saved scenario and the
// commission handed back, without the mouse.
TEST_F(KeyboardAndAccessTest, AScenarioIsSavedAndConfirmedWithKeysAlone) {
    frmMain main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(readyForKeys(&main));
    QTest::keyClicks(main.txtValoreNominale, u"10000"_qs);
    QTest::keyClicks(main.txtPrezzoOperazione, u"98,5"_qs);
    main.LblCommissioni->setFocus();
    desktop.typed << u"Banca online"_qs;
    bool driven = false;
    const auto drive = [&](frmCommissioni* window) {
        ASSERT_NE(window, nullptr);
        // Keys go where the focus is, once the window has it.
        ASSERT_TRUE(readyForKeys(window));
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        // From the scenario list past Elimina and Salva to the three terms.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Tab);
        for (const char* term : {"0,19", "5", "25"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(term));
            key(Qt::Key_Tab);
        }
        ASSERT_TRUE(tabTo(window->Command2, 10)); // Salva, round past Conferma
        key(Qt::Key_Space);
        EXPECT_EQ(window->txtCommissioni->text(), u"18,715");
        ASSERT_TRUE(tabTo(window->btnConferma, 10));
        key(Qt::Key_Space);
        driven = true;
    };
    onNextModal([&](QWidget* modal) {
        drive(qobject_cast<frmCommissioni*>(modal));
        // Closed whatever happened, so that the test goes on.
        if (modal->isVisible())
            modal->close();
    });
    QTest::keyClick(main.LblCommissioni, Qt::Key_Space);
    EXPECT_TRUE(driven);
    EXPECT_EQ(main.txtCommissioni->text(), u"18,715");
    EXPECT_TRUE(folder.read("renditor.ini").contains("Banca online"));
    EXPECT_EQ(desktop.boxes.size(), 0) << desktop.texts().join(u'\n').toStdString();
}

} // namespace
