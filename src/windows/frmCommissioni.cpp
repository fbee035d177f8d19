#include "frmCommissioni.h"

#include "platform/LocaleText.h"
#include "platform/Toolkit.h"
#include "windows/DecimalKeyFilter.h"
#include "windows/WindowLook.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

namespace renditor {

namespace {

using look::place;

QLineEdit* box(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    QLabel* text = look::label(parent, caption, 120, top - 52, 1500, 390);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(edit, left, top, 975, 285);
    look::nameAfter(edit, text);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int l, int t, int w,
                    int h) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    place(b, l, t, w, h);
    return b;
}

using look::frame;

// A term: empty, or not a number, or below zero each give their message.
void checkTerm(QStringList& errors, const QLineEdit* field, const QString& empty,
               const QString& wrong) {
    if (field->text().isEmpty()) {
        errors << empty;
        return;
    }
    const auto value = readNumber(field->text());
    if (!value || *value < 0)
        errors << wrong;
}

} // namespace

frmCommissioni::frmCommissioni(QWidget* parent) : QDialog(parent) {
    setupUi();
}

frmCommissioni::~frmCommissioni() = default;

void frmCommissioni::setupUi() {
    setObjectName(QStringLiteral("frmCommissioni"));
    setWindowTitle(tr("Calcolo commissione..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(look::font());
    setWindowIcon(look::programIcon());
    setFixedSize(look::px(6105), look::px(3105));

    Frame1 = frame(this, "Frame1", tr("Commissioni"), 120, 0, 2895, 2535);
    Label4 = new QLabel(tr("Scenario"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    place(Label4, 240, 240, 1215, 255);
    cbxScenario = new QComboBox(Frame1);
    cbxScenario->setObjectName(QStringLiteral("cbxScenario"));
    cbxScenario->setEditable(true);
    cbxScenario->setInsertPolicy(QComboBox::NoInsert);
    place(cbxScenario, 120, 480, 2655, 315);
    look::nameAfter(cbxScenario, Label4);
    Command1 = button(Frame1, "Command1", tr("&Elimina"), 120, 840, 1215, 255);
    Command2 = button(Frame1, "Command2", tr("&Salva"), 1440, 840, 1335, 255);
    txtComPerc = box(Frame1, "txtComPerc", tr("Commissioni di negoziazione(%)"), 1680, 1200);
    txtComMin = box(Frame1, "txtComMin", tr("Minimo(in divisa)"), 1680, 1680);
    txtComMax = box(Frame1, "txtComMax", tr("Massimo(in divisa)"), 1680, 2040);

    Frame2 = frame(this, "Frame2", tr("Operazione"), 3120, 0, 2895, 1215);
    txtNominale = box(Frame2, "txtNominale", tr("Nominale"), 1680, 360);
    txtPrezzoOperazione = box(Frame2, "txtPrezzoOperazione", tr("Prezzo operazione"), 1680, 720);
    for (QLineEdit* shown : {txtNominale, txtPrezzoOperazione}) {
        shown->setEnabled(false);
        QFont bold = shown->font();
        bold.setBold(true);
        shown->setFont(bold);
    }

    Frame3 = frame(this, "Frame3", tr("Commissioni"), 3120, 1320, 2895, 1215);
    txtCommissioni = box(Frame3, "txtCommissioni", tr("Commissioni calcolate"), 1680, 360);
    btnCalcola = button(Frame3, "btnCalcola", tr("Calcola"), 840, 840, 1335, 255);
    btnConferma = button(this, "btnConferma", tr("Conferma"), 2085, 2640, 1935, 375);
    look::fitTexts(this);

    auto* decimals = new DecimalKeyFilter(this);
    for (QLineEdit* term : {txtComPerc, txtComMin, txtComMax})
        term->installEventFilter(decimals);

    connect(cbxScenario, &QComboBox::activated, this, &frmCommissioni::cbxScenario_Click);
    connect(btnCalcola, &QPushButton::clicked, this, &frmCommissioni::CalcolaCommissioni);
    connect(btnConferma, &QPushButton::clicked, this, &frmCommissioni::btnConferma_Click);
    connect(Command2, &QPushButton::clicked, this, &frmCommissioni::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmCommissioni::Command1_Click);
}

void frmCommissioni::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Activate();
}

void frmCommissioni::Activate() {
    cbxScenario->clear();
    txtComPerc->clear();
    txtComMin->clear();
    txtComMax->clear();
    txtCommissioni->setText(QStringLiteral("0"));
    txtPrezzoOperazione->setText(numberText(m_prezzo));
    txtNominale->setText(numberText(m_nominale));
    const int stored = m_scenari.CaricaScenari();
    if (const auto& failure = m_scenari.unreadable())
        toolkit().messageBox(tr("Impossibile leggere il file delle impostazioni %1: %2")
                                 .arg(failure->path, failure->reason),
                             NomeApplicazione, MessageButtons::Ok, MessageIcon::Critical);
    if (stored < 1)
        return;
    fillScenarioList();
    if (!m_scenari.ElencoScenari.isEmpty())
        selectScenario(0);
}

void frmCommissioni::fillScenarioList() {
    const QSignalBlocker quiet(cbxScenario);
    cbxScenario->clear();
    for (const ScenarioCommissione& s : m_scenari.ElencoScenari)
        cbxScenario->addItem(s.Descrizione);
    cbxScenario->setCurrentIndex(-1);
}

// Selecting an entry from the program does what the user's choice does.
void frmCommissioni::selectScenario(int index) {
    cbxScenario->setCurrentIndex(index);
    cbxScenario_Click();
}

void frmCommissioni::cbxScenario_Click() {
    const int i = cbxScenario->currentIndex();
    if (i < 0 || i >= m_scenari.ElencoScenari.size())
        return;
    const ScenarioCommissione& s = m_scenari.ElencoScenari[i];
    txtComPerc->setText(numberText(s.Percentuale));
    txtComMin->setText(numberText(s.Minima));
    txtComMax->setText(numberText(s.Massima));
    CalcolaCommissioni();
}

QStringList frmCommissioni::checkTerms() const {
    QStringList errors;
    checkTerm(errors, txtComPerc, tr("Percentuale commissione non valorizzata"),
              tr("Percentuale commissione non valida"));
    checkTerm(errors, txtComMin, tr("Commissione minima non valorizzata"),
              tr("Commissione minima non valida"));
    checkTerm(errors, txtComMax, tr("Commissione massima non valorizzata"),
              tr("Commissione massima non valida"));
    return errors;
}

void frmCommissioni::showErrors(const QStringList& errors) const {
    toolkit().messageBox(look::errorList(errors, look::Checked::Data), NomeApplicazione,
                         MessageButtons::Ok, MessageIcon::Critical);
}

void frmCommissioni::CalcolaCommissioni() {
    QStringList errors = checkTerms();
    // Negative bounds too: the order of the two is checked whatever their sign.
    const auto minimum = readNumber(txtComMin->text());
    const auto maximum = readNumber(txtComMax->text());
    if (minimum && maximum && *minimum > *maximum)
        errors << tr("Commissione mimina maggiore della commissione massima");
    if (!errors.isEmpty()) {
        showErrors(errors);
        return;
    }
    const ScenarioCommissione terms{{}, *readNumber(txtComPerc->text()), *minimum, *maximum};
    m_commissioni = terms.Commissione(m_nominale, m_prezzo);
    txtCommissioni->setText(numberText(m_commissioni));
}

void frmCommissioni::btnConferma_Click() {
    const auto typed = readNumber(txtCommissioni->text());
    if (!typed) {
        toolkit().messageBox(tr("Commissione non valida"), NomeApplicazione, MessageButtons::Ok,
                             MessageIcon::Critical);
        return;
    }
    m_commissioni = *typed;
    accept();
}

// Cancel, an empty name or a blank one: nothing is saved and nothing said. A
// name that another program stored since the list was loaded is no more
// unique than one of the list.
void frmCommissioni::Command2_Click() {
    for (;;) {
        QStringList errors = checkTerms();
        if (errors.isEmpty() && *readNumber(txtComMin->text()) > *readNumber(txtComMax->text()))
            errors << tr("Commissione mimina maggiore della commissione massima");
        if (!errors.isEmpty()) {
            showErrors(errors);
            return;
        }
        const QString name = toolkit().inputBox(
            tr("Seleziona il nome da assegnare a questo scenario"), NomeApplicazione);
        if (name.trimmed().isEmpty())
            return;
        bool taken = false;
        for (const ScenarioCommissione& s : m_scenari.ElencoScenari)
            taken = taken || s.Descrizione == name;
        if (!taken) {
            const auto failure = m_scenari.AggiungiScenario({name, *readNumber(txtComPerc->text()),
                                                             *readNumber(txtComMin->text()),
                                                             *readNumber(txtComMax->text())});
            fillScenarioList();
            if (!failure) {
                if (!m_scenari.ElencoScenari.isEmpty())
                    selectScenario(static_cast<int>(m_scenari.ElencoScenari.size()) - 1);
                return;
            }
            // Not saved: the terms stay as typed, for another try.
            if (failure->kind == ScenarioStore::Failure::Kind::NameTooLong) {
                toolkit().messageBox(tr("Il nome scelto è troppo lungo: al massimo %1 caratteri.")
                                         .arg(FileINI::ReadLength),
                                     NomeApplicazione, MessageButtons::Ok,
                                     MessageIcon::Information);
                continue;
            }
            if (failure->kind != ScenarioStore::Failure::Kind::NameTaken) {
                showSaveFailure(*failure);
                return;
            }
        }
        toolkit().messageBox(tr("Attenzione il nome scelto non è univoco."), NomeApplicazione,
                             MessageButtons::Ok, MessageIcon::Information);
    }
}

void frmCommissioni::Command1_Click() {
    const QString name = cbxScenario->currentText();
    const MessageAnswer answer =
        toolkit().messageBox(tr("Si è richiesta la cancellazione dello scenario %1.\r\n"
                                "Si vuole procedere?")
                                 .arg(name),
                             NomeApplicazione, MessageButtons::YesNo, MessageIcon::None);
    if (answer != MessageAnswer::Yes)
        return;
    const auto failure = m_scenari.EliminaScenario(name);
    fillScenarioList();
    if (!failure)
        return;
    if (failure->kind == ScenarioStore::Failure::Kind::Gone)
        toolkit().messageBox(tr("Impossibile eliminare lo scenario %1: non è più nel file %2; "
                                "l'elenco mostra gli scenari che vi sono ora.")
                                 .arg(name, failure->path),
                             NomeApplicazione, MessageButtons::Ok, MessageIcon::Information);
    else
        showSaveFailure(*failure);
}

void frmCommissioni::showSaveFailure(const ScenarioStore::Failure& failure) const {
    const QString text =
        failure.kind == ScenarioStore::Failure::Kind::Busy
            ? tr("Impossibile salvare gli scenari nel file %1: un altro programma lo sta "
                 "modificando. Riprovare fra poco.")
                  .arg(failure.path)
            : tr("Impossibile salvare gli scenari nel file %1: %2")
                  .arg(failure.path, failure.reason);
    toolkit().messageBox(text, NomeApplicazione, MessageButtons::Ok, MessageIcon::Critical);
}

} // namespace renditor
