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

#include <QAbstractButton>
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
#include <initializer_list>
#include <map>
#include <utility>

using namespace renditor;

namespace {

QString accessible(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// Whether assistive technologies hear `label` as the label of `field`.
bool labelledBy(QWidget* field, QLabel* label) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    if (!face)
        return false;
    for (const auto& [other, relation] : face->relations(QAccessible::Label))
        if (other->object() == label)
            return true;
    return false;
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

// Each field is named after the label that stands for it (its buddy), each
// button after its own text, and no two alike in a window; a read-out whose
// label carries a unit tells the unit as its description, and the About
// window's links are named after the addresses they open.
TEST_F(KeyboardAndAccessTest, EveryFieldIsNamedAfterItsLabelAndNoTwoAlike) {
    frmMain main;
    frmCommissioni commissions;
    frmAbout about(nullptr, Addresses);
    // What a caption reads aloud: its mnemonic's mark is no letter.
    auto spoken = [](QString caption) { return caption.remove(u'&'); };
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &commissions, &about}) {
        const std::string windowName = window->objectName().toStdString();
        QStringList names;
        QList<QWidget*> labelled;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->buddy())
                continue;
            labelled << label->buddy();
            EXPECT_TRUE(labelledBy(label->buddy(), label))
                << windowName << ' ' << label->buddy()->objectName().toStdString();
            // A list showing a value is named by it, as Qt names a list on
            // Linux, and by its label through that relation.
            const auto* list = qobject_cast<const QComboBox*>(label->buddy());
            if (list && !list->currentText().isEmpty()) {
                names << spoken(label->text());
                EXPECT_EQ(accessible(label->buddy(), QAccessible::Name), list->currentText())
                    << windowName << ' ' << list->objectName().toStdString();
                continue;
            }
            names << accessible(label->buddy(), QAccessible::Name);
            EXPECT_EQ(names.last(), spoken(label->text()))
                << windowName << ' ' << label->buddy()->objectName().toStdString();
        }
        QList<QWidget*> fields;
        // A list's own text box is the list's.
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(edit->parentWidget()))
                fields << edit;
        for (QComboBox* list : window->findChildren<QComboBox*>())
            fields << list;
        for (QWidget* field : fields)
            EXPECT_TRUE(labelled.contains(field))
                << windowName << ": no label names " << field->objectName().toStdString();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            names << accessible(button, QAccessible::Name);
            EXPECT_EQ(names.last(), spoken(button->text()))
                << windowName << ' ' << button->objectName().toStdString();
        }
        for (const QString& name : names)
            EXPECT_EQ(names.count(name), 1) << windowName << ": two named " << name.toStdString();
    }

    const std::pair<const char*, const char*> units[] = {
        {"txtRateoCorrente", "percentuale"},
        {"txtcontrovalore", "in divisa"},
        {"txtYTMNBorsa", "senza la tassazione del capital gain"},
        {"txtTTM", "in anni"},
        {"txtDuration", "in anni"},
        {"txtMduration", "in anni"},
        {"txtConvessita", "in anni al quadrato"},
    };
    for (const auto& [name, unit] : units)
        EXPECT_EQ(accessible(main.findChild<QWidget*>(QString::fromLatin1(name)),
                             QAccessible::Description),
                  QString::fromUtf8(unit))
            << name;
    EXPECT_EQ(accessible(about.findChild<QWidget*>(u"Label5"_qs), QAccessible::Name),
              Addresses.homePage);
    EXPECT_EQ(accessible(about.findChild<QWidget*>(u"Label3"_qs), QAccessible::Name),
              Addresses.email);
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
    EXPECT_EQ(
        namesOf(tabChain(&main)),
        (QStringList{u"txtDataEmissione"_qs, u"txtPrezzoEmissione"_qs, u"txtTassoCedolare"_qs,
                     u"cbxPeriodicita"_qs, u"txtDataPrimaCedola"_qs, u"cbxIndicizzazione"_qs,
                     u"txtDataOperazione"_qs, u"txtValoreNominale"_qs, u"txtPrezzoOperazione"_qs,
                     u"LblCommissioni"_qs, u"txtCommissioni"_qs, u"txtDataRimborso"_qs,
                     u"txtPrezzoRimborso"_qs, u"Check1"_qs, u"Command2"_qs, u"Command1"_qs}));
    // The base index, a euro-area bond's alone, is reached once that is chosen.
    main.cbxIndicizzazione->setFocus();
    QTest::keyClick(main.cbxIndicizzazione, Qt::Key_Down);
    EXPECT_EQ(main.cbxIndicizzazione->currentText(), u"Area euro");
    QTest::keyClick(main.cbxIndicizzazione, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main.txtIndiceBase);
    QTest::keyClick(main.txtIndiceBase, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main.txtDataOperazione);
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
    // No first coupon date, no indexation, then the purchase.
    for (const char* text : {"", "", "24/07/2006", "10000", "98.5", "", "15", "01/03/2009", "100"})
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
