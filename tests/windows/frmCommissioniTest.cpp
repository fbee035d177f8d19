#include "windows/frmCommissioni.h"

#include "platform/Toolkit.h"
#include "settings/FileINI.h"

#include "FifoGuard.h"
#include "FileSizeLimit.h"
#include "LocaleScope.h"
#include "NotAFile.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"
#include "UnprivilegedUser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace renditor;

namespace {

// The section of these scenarios, as the program writes it: name, percentage,
// maximum and minimum of each.
QByteArray section(const std::vector<std::array<const char*, 4>>& scenarios) {
    QByteArray text =
        "[COMMISSIONI]\nScenari=" + QByteArray::number(qsizetype(scenarios.size())) + '\n';
    int n = 0;
    for (const auto& [name, percent, maximum, minimum] : scenarios) {
        const QByteArray key = "Scenario" + QByteArray::number(++n);
        text += key + "Descrizione=" + name + '\n' + key + "Percentuale=" + percent + '\n' + key +
                "Massima=" + maximum + '\n' + key + "Minima=" + minimum + '\n';
    }
    return text;
}

class frmCommissioniTest : public ::testing::Test {
protected:
    frmCommissioniTest() : m_locale("it_IT") { NomeApplicazione = QStringLiteral("Renditor"); }

    void open(double nominale, double prezzo) {
        window.setNominale(nominale);
        window.setPrezzo(prezzo);
        window.show();
    }

    void terms(const char* percent, const char* minimum, const char* maximum) {
        for (auto [field, text] :
             {std::pair{window.txtComPerc, percent}, std::pair{window.txtComMin, minimum},
              std::pair{window.txtComMax, maximum}}) {
            field->clear();
            QTest::keyClicks(field, QString::fromUtf8(text));
        }
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QStringList lastMessages() const {
        QStringList found;
        if (desktop.boxes.isEmpty())
            return found;
        for (const QString& line : desktop.boxes.last().text.split(QStringLiteral("\r\n")))
            if (line.startsWith(u" - "))
                found << line.mid(3);
        return found;
    }

    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < window.cbxScenario->count(); ++i)
            names << window.cbxScenario->itemText(i);
        return names;
    }

    TempProgramFolder folder;
    RecordingToolkit desktop;
    LocaleScope m_locale;
    frmCommissioni window;
};

TEST_F(frmCommissioniTest, WithoutScenariosTheWindowOpensEmpty) {
    open(10000, 98.5);
    EXPECT_EQ(window.windowTitle(), u"Calcolo commissione...");
    EXPECT_EQ(window.cbxScenario->count(), 0);
    EXPECT_EQ(window.txtComPerc->text(), u"");
    EXPECT_EQ(window.txtCommissioni->text(), u"0");
    EXPECT_EQ(window.txtNominale->text(), u"10000");
    EXPECT_EQ(window.txtPrezzoOperazione->text(), u"98,5");
    EXPECT_FALSE(window.txtNominale->isEnabled());

    click(window.btnCalcola);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text,
              u"Sono stati rilevati 3 errori in fase di validazione dei dati\r\n"
              u"Gli errori sono i seguenti: \r\n\r\n"
              u" - Percentuale commissione non valorizzata\r\n"
              u" - Commissione minima non valorizzata\r\n"
              u" - Commissione massima non valorizzata\r\n");
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Critical);
    EXPECT_EQ(desktop.boxes[0].title, u"Renditor");
}

TEST_F(frmCommissioniTest, CommissionIsAPercentageBetweenMinimumAndMaximum) {
    struct Case {
        double nominale, prezzo;
        const char *percent, *minimum, *maximum, *shown;
    };
    const Case cases[] = {
        {10000, 98.5, "0.19", "5", "25", "18,715"}, // typed with a point, read with a comma
        {1000, 101.3, "0,19", "5", "25", "5"},      // 1.9247 raised to the minimum
        {50000, 99.2, "0,5", "5", "25", "25"},      // 248 capped at the maximum
        {10000, 98.5, "0", "5", "25", "5"},         {10000, 98.5, "0,19", "0", "0", "0"},
        {10000, 98.5, "0,19", "7", "7", "7"},
    };
    for (const Case& c : cases) {
        window.hide();
        open(c.nominale, c.prezzo);
        terms(c.percent, c.minimum, c.maximum);
        click(window.btnCalcola);
        EXPECT_TRUE(desktop.boxes.isEmpty()) << c.shown;
        EXPECT_EQ(window.txtCommissioni->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(window.Commissioni(),
                  QString::fromLatin1(c.shown).replace(u',', u'.').toDouble());
    }
}

TEST_F(frmCommissioniTest, ValidationOfTheTerms) {
    struct Case {
        const char *percent, *minimum, *maximum;
        QStringList calcola, salva;
    };
    const QString aboveMaximum = u"Commissione mimina maggiore della commissione massima"_qs;
    const Case cases[] = {
        {"0,19", "30", "20", {aboveMaximum}, {aboveMaximum}},
        {"abc",
         "30",
         "20",
         {u"Percentuale commissione non valida"_qs, aboveMaximum},
         {u"Percentuale commissione non valida"_qs}},
        {"0,19",
         "",
         "20",
         {u"Commissione minima non valorizzata"_qs},
         {u"Commissione minima non valorizzata"_qs}},
        {"-1",
         "-5",
         "-10",
         {u"Percentuale commissione non valida"_qs, u"Commissione minima non valida"_qs,
          u"Commissione massima non valida"_qs, aboveMaximum},
         {u"Percentuale commissione non valida"_qs, u"Commissione minima non valida"_qs,
          u"Commissione massima non valida"_qs}},
    };
    open(10000, 98.5);
    for (const Case& c : cases) {
        terms(c.percent, c.minimum, c.maximum);
        click(window.btnCalcola);
        EXPECT_EQ(lastMessages(), c.calcola) << c.percent;
        click(window.Command2);
        EXPECT_EQ(lastMessages(), c.salva) << c.percent;
    }
    EXPECT_TRUE(desktop.prompts.isEmpty());
    EXPECT_EQ(window.txtCommissioni->text(), u"0");
    EXPECT_FALSE(folder.exists("renditor.ini"));
}

TEST_F(frmCommissioniTest, SavingAskesForANewNameUntilItIsUnique) {
    open(10000, 98.5);
    terms("0,19", "5", "25");
    desktop.typed = {u"Base"_qs};
    click(window.Command2);
    EXPECT_EQ(desktop.prompts,
              QStringList{u"Seleziona il nome da assegnare a questo scenario | Renditor"_qs});
    EXPECT_EQ(listed(), QStringList{u"Base"_qs});
    EXPECT_EQ(window.cbxScenario->currentText(), u"Base");
    EXPECT_EQ(window.txtCommissioni->text(), u"18,715");
    EXPECT_TRUE(folder.read("renditor.ini")
                    .contains("Scenario1Descrizione=Base\nScenario1Percentuale=0,19\n"));

    terms("0,5", "1", "30");
    desktop.typed = {u"Base"_qs, u"base"_qs};
    click(window.Command2);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text, u"Attenzione il nome scelto non è univoco.");
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(listed(), (QStringList{u"Base"_qs, u"base"_qs}));
    EXPECT_EQ(window.cbxScenario->currentText(), u"base");
    EXPECT_EQ(window.txtComMax->text(), u"30");
    EXPECT_TRUE(folder.read("renditor.ini").contains("Scenari=2\n"));
}

// The input box gives the empty text when cancelled, so an empty or blank name
// is no name: nothing is asked again, said or saved, even with an unnamed
// scenario already stored.
TEST_F(frmCommissioniTest, CancellingTheNameOrABlankNameSavesNothing) {
    const QByteArray named = "[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Base\n"
                             "Scenario1Percentuale=1\nScenario1Massima=9\nScenario1Minima=1\n";
    const QByteArray unnamed = "[COMMISSIONI]\nScenari=1\nScenario1Descrizione=\n"
                               "Scenario1Percentuale=1\nScenario1Massima=9\nScenario1Minima=1\n";
    for (const QByteArray& stored : {QByteArray(), named, unnamed}) {
        if (stored.isEmpty())
            QFile::remove(folder.path("renditor.ini"));
        else
            folder.write("renditor.ini", stored);
        window.hide();
        open(10000, 98.5);
        for (const QString& answer : {QString(), u"   "_qs, u"\t"_qs}) {
            terms("0,19", "5", "25");
            desktop.prompts.clear();
            desktop.typed = {answer, u"Dopo"_qs}; // taken only if the box came back
            click(window.Command2);
            EXPECT_EQ(desktop.prompts.size(), 1) << stored.size();
            EXPECT_TRUE(desktop.boxes.isEmpty()) << stored.size();
            EXPECT_EQ(folder.read("renditor.ini"), stored);
            EXPECT_EQ(folder.exists("renditor.ini"), !stored.isEmpty());
            EXPECT_EQ(window.txtComPerc->text(), u"0,19");
        }
    }
}

// A file that takes no change: the user is told, the stored scenarios and the
// list stay as they were, and the typed terms stay for another try.
TEST_F(frmCommissioniTest, ASaveOrDeletionTheFileRefusesIsSaidAndChangesNothing) {
    const QByteArray stored =
        "[COMMISSIONI]\nScenari=2\nScenario1Descrizione=Base\nScenario1Percentuale=0,19\n"
        "Scenario1Massima=25\nScenario1Minima=5\nScenario2Descrizione=Altro\n"
        "Scenario2Percentuale=1\nScenario2Massima=9\nScenario2Minima=1\n";
    folder.write("renditor.ini", stored);
    open(10000, 98.5);
    const QString said =
        u"Impossibile salvare gli scenari nel file "_qs + folder.path("renditor.ini") + u": "_qs;

    terms("0,5", "1", "30");
    desktop.typed = {u"Nuovo"_qs};
    {
        FileSizeLimit full(static_cast<rlim_t>(stored.size()));
        click(window.Command2);
    }
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].text.startsWith(said)) << desktop.boxes[0].text.toStdString();
    EXPECT_GT(desktop.boxes[0].text.size(), said.size()); // and the reason
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Critical);
    EXPECT_EQ(folder.read("renditor.ini"), stored);
    EXPECT_EQ(listed(), (QStringList{u"Base"_qs, u"Altro"_qs}));
    EXPECT_EQ(window.txtComMax->text(), u"30");

    desktop.boxes.clear();
    window.cbxScenario->setCurrentIndex(0);
    desktop.answers = {MessageAnswer::Yes};
    {
        FileSizeLimit full(16);
        click(window.Command1);
    }
    ASSERT_EQ(desktop.boxes.size(), 2); // the question, then the failure
    EXPECT_TRUE(desktop.boxes[1].text.startsWith(said)) << desktop.boxes[1].text.toStdString();
    EXPECT_EQ(folder.read("renditor.ini"), stored);
    EXPECT_EQ(listed(), (QStringList{u"Base"_qs, u"Altro"_qs}));
}

// A name the file would give back cut, and a file another program keeps
// locked past the wait, are said in the window's words; the terms stay for
// another try, and a shorter name is then saved.
TEST_F(frmCommissioniTest, ANameTooLongOrAFileInUseIsSaid) {
    const QByteArray stored = section({{"A", "0,19", "25", "5"}});
    folder.write("renditor.ini", stored);
    open(10000, 98.5);
    terms("0,5", "1", "30");
    desktop.typed = {QString(255, u'n'), u"Breve"_qs};
    click(window.Command2);
    EXPECT_EQ(desktop.texts(),
              QStringList{u"Il nome scelto è troppo lungo: al massimo 254 caratteri."_qs});
    EXPECT_EQ(listed(), (QStringList{u"A"_qs, u"Breve"_qs}));

    const auto wait = FileINI::lockWait();
    FileINI::setLockWait(std::chrono::milliseconds(50));
    const int held = ::open(QFile::encodeName(FileINI::lockPath()).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QByteArray before = folder.read("renditor.ini");
    desktop.boxes.clear();
    terms("0,5", "1", "30");
    desktop.typed = {u"Nuovo"_qs};
    click(window.Command2);
    EXPECT_EQ(desktop.texts(), QStringList{u"Impossibile salvare gli scenari nel file "_qs +
                                           folder.path("renditor.ini") +
                                           u": un altro programma lo sta modificando. "
                                           u"Riprovare fra poco."_qs});
    EXPECT_EQ(folder.read("renditor.ini"), before);
    EXPECT_EQ(window.txtComPerc->text(), u"0,5");

    // In English, for an English-speaking user.
    QTranslator english;
    ASSERT_TRUE(english.load(u"renditor_en"_qs, u":/renditor/translations"_qs));
    QCoreApplication::installTranslator(&english);
    desktop.boxes.clear();
    desktop.typed = {QString(255, u'n'), u"Altro"_qs};
    click(window.Command2);
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(
        desktop.texts(),
        (QStringList{u"The name chosen is too long: 254 characters at most."_qs,
                     u"Cannot save the scenarios in the file "_qs + folder.path("renditor.ini") +
                         u": another program is changing it. Try again in a moment."_qs}));
    ::close(held);
    FileINI::setLockWait(wait);
}

// Another program (or a second window) changes the file while the window is
// open: a save or a deletion makes just its own change on the file as it is
// then, and what the other one did stays. A change that can no longer be made
// is said.
TEST_F(frmCommissioniTest, ASaveOrDeletionAppliesItsOwnChangeToTheFileAsItIsNow) {
    const std::array<const char*, 4> a{"A", "0,19", "25", "5"}, b{"B", "1", "9", "1"},
        c{"C", "0,5", "30", "1"}, d{"D", "0,5", "30", "1"};
    const QString gone = u"Impossibile eliminare lo scenario A: non è più nel file "_qs +
                         folder.path("renditor.ini") +
                         u"; l'elenco mostra gli scenari che vi sono ora."_qs;
    struct Case {
        const char* what;
        QByteArray meanwhile; // the file as the other program left it
        QStringList typed;    // the names given to a save; none for a deletion of A
        QByteArray after;
        QStringList said; // after the deletion's question
    };
    const Case cases[] = {
        {"aggiunto altrove, poi salvato", section({a, b}), {u"C"_qs}, section({a, b, c}), {}},
        {"lo stesso nome aggiunto altrove",
         section({a, c}),
         {u"C"_qs, u"D"_qs},
         section({a, c, d}),
         {u"Attenzione il nome scelto non è univoco."_qs}},
        {"aggiunto altrove, poi eliminato", section({a, b}), {}, section({b}), {}},
        {"eliminato altrove, poi eliminato", section({b}), {}, section({b}), {gone}},
    };
    for (const Case& k : cases) {
        folder.write("renditor.ini", section({a}));
        window.hide();
        open(10000, 98.5);
        ASSERT_EQ(listed(), QStringList{u"A"_qs});
        folder.write("renditor.ini", k.meanwhile);
        desktop.boxes.clear();
        if (k.typed.isEmpty()) {
            window.cbxScenario->setCurrentIndex(0);
            desktop.answers = {MessageAnswer::Yes};
            click(window.Command1);
            ASSERT_FALSE(desktop.boxes.isEmpty()) << k.what;
            desktop.boxes.removeFirst(); // the question
        } else {
            terms("0,5", "1", "30");
            desktop.typed = k.typed;
            click(window.Command2);
        }
        EXPECT_EQ(desktop.texts(), k.said) << k.what;
        EXPECT_EQ(folder.read("renditor.ini"), k.after) << k.what;
        // The list shows what the file holds.
        QStringList names;
        ScenarioStore stored;
        stored.CaricaScenari();
        for (const ScenarioCommissione& s : stored.ElencoScenari)
            names << s.Descrizione;
        EXPECT_EQ(listed(), names) << k.what;
    }
}

// A file the user may not write: the window says that the scenarios could not
// be saved and why, and the file stays as it was, though its folder would let
// a new file take its name.
TEST_F(frmCommissioniTest, AWriteProtectedFileIsSaidAndKept) {
    const QByteArray stored = section({{"A", "0,19", "25", "5"}});
    folder.write("renditor.ini", stored);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path("renditor.ini")).constData(), 0444), 0);
    UnprivilegedUser user(folder.path());
    if (!user.usable())
        GTEST_SKIP() << "non si può agire come un utente senza privilegi";
    open(10000, 98.5);
    const QString said = u"Impossibile salvare gli scenari nel file "_qs +
                         folder.path("renditor.ini") + u": è protetto dalla scrittura"_qs;

    terms("0,5", "1", "30");
    desktop.typed = {u"Nuovo"_qs};
    click(window.Command2);
    EXPECT_EQ(desktop.texts(), QStringList{said});
    EXPECT_EQ(window.txtComPerc->text(), u"0,5");

    desktop.boxes.clear();
    window.cbxScenario->setCurrentIndex(0);
    desktop.answers = {MessageAnswer::Yes};
    click(window.Command1);
    ASSERT_EQ(desktop.boxes.size(), 2);
    EXPECT_EQ(desktop.boxes[1].text, said);
    EXPECT_EQ(folder.read("renditor.ini"), stored);
    EXPECT_EQ(listed(), QStringList{u"A"_qs});
}

// A folder or a FIFO under the settings file's name: the window opens at once
// with no scenario, says so once, and a save says why it cannot be made.
TEST_F(frmCommissioniTest, ASettingsFileThatIsNoFileIsSaidOnceAtOpening) {
    const QString name = folder.path("renditor.ini");
    const QByteArray encoded = QFile::encodeName(name);
    // The folder and the FIFO.
    for (const NotAFile& c : std::span(NotAFiles).first(2)) {
        ASSERT_TRUE(c.make(encoded.constData())) << c.reason;
        FifoGuard guard(name);
        desktop.boxes.clear();
        window.hide();
        open(10000, 98.5);
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(desktop.texts(),
                  QStringList{u"Impossibile leggere il file delle impostazioni "_qs + name +
                              u": "_qs + reason});
        EXPECT_EQ(window.cbxScenario->count(), 0);

        desktop.boxes.clear();
        terms("0,5", "1", "30");
        desktop.typed = {u"Nuovo"_qs};
        click(window.Command2);
        EXPECT_EQ(desktop.texts(), QStringList{u"Impossibile salvare gli scenari nel file "_qs +
                                               name + u": "_qs + reason});
        EXPECT_FALSE(guard.release()) << "aperta in lettura: " << c.reason;
        ::remove(encoded.constData());
    }
}

TEST_F(frmCommissioniTest, DeletingAsksFirstAndIgnoresUnknownNames) {
    folder.write("renditor.ini",
                 "[COMMISSIONI]\nScenari=2\nScenario1Descrizione=Base\nScenario1Percentuale=0,19\n"
                 "Scenario1Massima=25\nScenario1Minima=5\nScenario2Descrizione=Altro\n"
                 "Scenario2Percentuale=1\nScenario2Massima=9\nScenario2Minima=1\n");
    open(10000, 98.5);
    EXPECT_EQ(listed(), (QStringList{u"Base"_qs, u"Altro"_qs}));
    EXPECT_EQ(window.txtCommissioni->text(), u"18,715"); // the first scenario, at once
    const QByteArray stored = folder.read("renditor.ini");

    window.cbxScenario->setEditText(u"Nessuno"_qs);
    desktop.answers = {MessageAnswer::Yes};
    click(window.Command1);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text,
              u"Si è richiesta la cancellazione dello scenario Nessuno.\r\nSi vuole procedere?");
    EXPECT_EQ(desktop.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::None);
    EXPECT_EQ(folder.read("renditor.ini"), stored);

    window.cbxScenario->setCurrentIndex(0);
    desktop.answers = {MessageAnswer::No};
    click(window.Command1);
    EXPECT_EQ(folder.read("renditor.ini"), stored);

    desktop.answers = {MessageAnswer::Yes};
    window.cbxScenario->setCurrentIndex(0);
    click(window.Command1);
    EXPECT_EQ(listed(), QStringList{u"Altro"_qs});
    EXPECT_EQ(window.cbxScenario->currentIndex(), -1);
    EXPECT_EQ(window.txtCommissioni->text(), u"18,715"); // the boxes keep their contents
    EXPECT_TRUE(folder.read("renditor.ini")
                    .startsWith("[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Altro\n"));
}

TEST_F(frmCommissioniTest, ChoosingAScenarioFillsTheTermsAndComputes) {
    folder.write("renditor.ini",
                 "[COMMISSIONI]\nScenari=2\nScenario1Descrizione=Base\nScenario1Percentuale=0,19\n"
                 "Scenario1Massima=25\nScenario1Minima=5\nScenario2Descrizione=Altro\n"
                 "Scenario2Percentuale=0,1\nScenario2Massima=9\nScenario2Minima=1\n");
    open(10000, 98.5);
    window.cbxScenario->setFocus();
    QTest::keyClick(window.cbxScenario, Qt::Key_Down); // the user's choice
    EXPECT_EQ(window.txtComPerc->text(), u"0,1");
    EXPECT_EQ(window.txtCommissioni->text(), u"9");
}

TEST_F(frmCommissioniTest, ConfirmationHandsBackWhatIsTyped) {
    open(10000, 98.5);
    window.txtCommissioni->clear();
    QTest::keyClicks(window.txtCommissioni, u"12,5"_qs);
    click(window.btnConferma);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Commissioni(), 12.5);

    open(10000, 98.5);
    window.txtCommissioni->setText(u"dodici"_qs);
    click(window.btnConferma);
    EXPECT_EQ(desktop.texts(), QStringList{u"Commissione non valida"_qs});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Commissioni(), 12.5);
}

TEST_F(frmCommissioniTest, CloseBoxKeepsTheLastCommissionAndFocusDoesNotReset) {
    open(10000, 98.5);
    terms("0,19", "5", "25");
    click(window.btnCalcola);
    // A box closing over the window gives it the focus back, not a new start.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(window.txtComPerc->text(), u"0,19");
    window.close();
    EXPECT_EQ(window.Commissioni(), 18.715);

    // Opened and closed again at once, with no scenario stored: the old value.
    open(1000, 100);
    window.close();
    EXPECT_EQ(window.Commissioni(), 18.715);
}

TEST_F(frmCommissioniTest, CommaAndPointTypeTheDecimalSeparatorInTheTerms) {
    open(10000, 98.5);
    QTest::keyClicks(window.txtComPerc, u"0.1,9"_qs);
    EXPECT_EQ(window.txtComPerc->text(), u"0,1,9");
    QTest::keyClicks(window.txtCommissioni, u"1.5"_qs); // no filter here
    EXPECT_EQ(window.txtCommissioni->text(), u"01.5");
    LocaleScope english("en_GB");
    QTest::keyClicks(window.txtComMin, u"2,5x"_qs);
    EXPECT_EQ(window.txtComMin->text(), u"2.5x");
}

} // namespace
