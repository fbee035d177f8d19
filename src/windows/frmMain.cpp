#include "frmMain.h"

#include "common/Rounding.h"
#include "common/Version.h"
#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "engine/CouponCalendar.h"
#include "engine/InputRules.h"
#include "platform/Clock.h"
#include "platform/FileWriting.h"
#include "platform/LocaleText.h"
#include "platform/ProgramFolder.h"
#include "platform/TextEncoding.h"
#include "platform/Toolkit.h"
#include "report/HtmlReport.h"
#include "settings/IndexData.h"
#include "settings/Settings.h"
#include "windows/DecimalKeyFilter.h"
#include "windows/LinkActivation.h"
#include "windows/WindowLook.h"
#include "windows/frmAbout.h"
#include "windows/frmCommissioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <type_traits>

namespace renditor {

namespace {

using look::place;

using look::frame;

template <typename Field>
Field* field(QWidget* parent, const char* name, int l, int t, int w, int h = 285) {
    auto* widget = new Field(parent);
    widget->setObjectName(QString::fromLatin1(name));
    place(widget, l, t, w, h);
    return widget;
}

// Rows of a frame: the field at its place, the label beside it with room
// for two lines, since the desktop's font may be wider than the one the
// window was drawn with.
struct Rows {
    QWidget* frame;
    int top, step, labelWidth, fieldLeft, fieldWidth;
    template <typename Field = QLineEdit>
    Field* add(int row, const QString& caption, const char* name, Qt::Alignment align,
               QLabel** captionLabel = nullptr, int lines = 2) {
        const int y = top + row * step;
        const int height = 195 * lines;
        QLabel* text = look::label(frame, caption, 120, y + 142 - height / 2, labelWidth, height);
        if (captionLabel)
            *captionLabel = text;
        auto* widget = field<Field>(frame, name, fieldLeft, y, fieldWidth,
                                    std::is_same_v<Field, QComboBox> ? 315 : 285);
        look::nameAfter(widget, text);
        if constexpr (std::is_same_v<Field, QLineEdit>)
            widget->setAlignment(align | Qt::AlignVCenter);
        return widget;
    }
};

const QString& messageTitle() {
    return NomeApplicazione;
}

void critical(const QString& text) {
    toolkit().messageBox(text, messageTitle(), MessageButtons::Ok, MessageIcon::Critical);
}

QString readOut(double value, int decimals) {
    return numberText(RoundHalfEven(value, decimals));
}

// A number field's text that reads as a number within the field's range.
bool numberAccepted(const QString& text, bool (*accepted)(double)) {
    const auto value = readNumber(text);
    return value && accepted(*value);
}

} // namespace

frmMain::frmMain(QWidget* parent) : QDialog(parent) {
    setupUi();
    Load();
    // Once the frequency list is filled, every text is known.
    look::fitTexts(this);
    look::scrollIfLarger(this, look::screenArea(this));
    look::centreOn(this, look::screenArea(this));
    // Typing goes to the first field from the start.
    txtDataEmissione->setFocus();
}

frmMain::~frmMain() = default;

// Places in twips, as the window was first drawn; every label stands to the
// left of its field.
void frmMain::setupUi() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(look::font());
    setWindowIcon(look::programIcon());
    // A row of fields; the frames are deeper by the two rows the results
    // gained, less the margin the durations' frame had to spare below it,
    // and by the frame of the indexation's results under the durations (the
    // issue data's two rows of indexation fit in the room that leaves).
    constexpr int row = 390;
    constexpr int indexationRow = 420;
    constexpr int indexationHeight = 330 + 3 * indexationRow + 3 * 195 + 120;
    constexpr int deeper = 2 * row - 150 + indexationHeight + 105;
    setFixedSize(look::px(7155), look::px(6960 + deeper));

    constexpr Qt::Alignment date = Qt::AlignHCenter;
    constexpr Qt::Alignment number = Qt::AlignRight;

    // The issue data's frame holds the first coupon date too, a row below the
    // frequency, and the indexation and its base index below it; everything
    // under it stands three rows lower than it was drawn.
    constexpr int issueRows = 3 * row;
    Frame4 = frame(this, "Frame4", tr("Dati obbligazione"), 0, 0, 3255, 6255 + deeper);
    Frame1 = frame(Frame4, "Frame1", tr("Dati Emissione"), 120, 240, 3015, 1935 + issueRows);
    Rows issue{Frame1, 330, row, 1275, 1440, 1455};
    txtDataEmissione = issue.add(0, tr("Data emissione"), "txtDataEmissione", date);
    txtPrezzoEmissione = issue.add(1, tr("Prezzo emissione"), "txtPrezzoEmissione", number);
    txtTassoCedolare = issue.add(2, tr("Tasso cedolare(%)"), "txtTassoCedolare", number);
    cbxPeriodicita = issue.add<QComboBox>(3, tr("Periodicità cedola"), "cbxPeriodicita", {});
    cbxPeriodicita->setEditable(false);
    txtDataPrimaCedola = issue.add(4, tr("Data prima cedola"), "txtDataPrimaCedola", date);
    cbxIndicizzazione = issue.add<QComboBox>(5, tr("Indicizzazione"), "cbxIndicizzazione", {});
    cbxIndicizzazione->setEditable(false);
    cbxIndicizzazione->setAccessibleDescription(
        tr("all'inflazione: nessuna, area euro (indice HICPxT) o Italia (indice FOI)"));
    txtIndiceBase = issue.add(6, tr("Indice base"), "txtIndiceBase", number);
    txtIndiceBase->setToolTip(tr("L'indice di riferimento base che il Tesoro pubblica per il "
                                 "titolo indicizzato all'area euro, con cinque decimali"));

    Frame2 = frame(Frame4, "Frame2", tr("Dati operazione"), 120, 2280 + issueRows, 3015, 2415);
    Rows trade{Frame2, 330, 390, 1275, 1440, 1455};
    txtDataOperazione = trade.add(0, tr("Data operazione"), "txtDataOperazione", date);
    txtValoreNominale = trade.add(1, tr("Valore Nominale"), "txtValoreNominale", number);
    txtPrezzoOperazione = trade.add(2, tr("Prezzo operazione"), "txtPrezzoOperazione", number);
    txtCommissioni = trade.add(3, tr("Commissioni"), "txtCommissioni", number, &LblCommissioni);
    LblCommissioni->setObjectName(QStringLiteral("LblCommissioni"));
    look::makeLink(LblCommissioni);
    LblCommissioni->setAccessibleDescription(tr("Apre il calcolo della commissione"));
    txtDataUltimaCedola =
        trade.add(4, tr("Data Ultima Cedola staccata"), "txtDataUltimaCedola", date, nullptr, 3);
    txtDataUltimaCedola->setEnabled(false);

    Frame3 = frame(Frame4, "Frame3", tr("Dati rimborso"), 120, 4800 + issueRows, 3015, 1215);
    Rows redemption{Frame3, 330, 390, 1275, 1440, 1455};
    txtDataRimborso = redemption.add(0, tr("Data rimborso"), "txtDataRimborso", date);
    txtPrezzoRimborso = redemption.add(1, tr("Prezzo rimborso"), "txtPrezzoRimborso", number);

    // The results' frames each hold a read-out more than they were drawn with.
    Frame5 = frame(this, "Frame5", tr("Dati calcolati"), 3360, 0, 3735, 6255 + deeper);
    Frame7 = frame(Frame5, "Frame7", tr("Dati operazione"), 120, 240, 3495, 1455);
    Rows purchase{Frame7, 390, 510, 2055, 2280, 1095};
    txtRateoCorrente = purchase.add(0, tr("Rateo lordo corrente(%)"), "txtRateoCorrente", number);
    txtcontrovalore = purchase.add(1, tr("Controvalore operazione di acquisto(in divisa)"),
                                   "txtcontrovalore", number);

    constexpr int yieldRow = 480;
    Frame8 = frame(Frame5, "Frame8", tr("Rendimenti"), 120, 1920, 3495, 2295 + yieldRow);
    Rows yields{Frame8, 360, yieldRow, 2055, 2280, 1095};
    txtCY = yields.add(0, tr("Current yield(lordo)"), "txtCY", number);
    txtCAY = yields.add(1, tr("Adjusted current yield(lordo)"), "txtCAY", number);
    txtYTML = yields.add(2, tr("Yield to maturity(lordo)"), "txtYTML", number);
    txtYTMN = yields.add(3, tr("Yield to maturity(netto)"), "txtYTMN", number);
    QFont bold = txtYTMN->font();
    bold.setBold(true);
    txtYTMN->setFont(bold);
    txtYTMNBorsa = yields.add(4, tr("Yield to maturity(netto Borsa)"), "txtYTMNBorsa", number);

    Frame9 = frame(Frame5, "Frame9", tr("Durate"), 120, 4320 + yieldRow, 3495, 1575 + row);
    Rows durations{Frame9, 330, row, 2055, 2280, 1095};
    txtTTM = durations.add(0, tr("Time to maturity(in anni)"), "txtTTM", number);
    txtDuration = durations.add(1, tr("Macaulay Duration(in anni)"), "txtDuration", number);
    txtMduration = durations.add(2, tr("Modified duration(in anni)"), "txtMduration", number);
    txtConvessita = durations.add(3, tr("Convessità"), "txtConvessita", number);

    // A linked bond's results; under them, the months of its index that had
    // to be projected, in words that may take three lines.
    Frame10 = frame(Frame5, "Frame10", tr("Indicizzazione all'inflazione"), 120,
                    4320 + yieldRow + 1575 + row + 105, 3495, indexationHeight);
    Rows indexation{Frame10, 330, indexationRow, 2055, 2280, 1095};
    txtCoefficienteIndicizzazione = indexation.add(0, tr("Coefficiente di indicizzazione"),
                                                   "txtCoefficienteIndicizzazione", number);
    txtYTMRL = indexation.add(1, tr("Yield to maturity reale(lordo)"), "txtYTMRL", number);
    txtYTMRN = indexation.add(2, tr("Yield to maturity reale(netto)"), "txtYTMRN", number);
    lblIndiciStimati = look::label(Frame10, QString(), 120, 330 + 3 * indexationRow, 3255, 3 * 195,
                                   Qt::AlignLeft | Qt::AlignTop);
    lblIndiciStimati->setObjectName(QStringLiteral("lblIndiciStimati"));
    lblIndiciStimati->setAccessibleName(tr("Indici stimati"));
    lblIndiciStimati->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Frame6 = frame(this, "Frame6", tr("Report"), 0, 6240 + deeper, 2175, 615);
    Check1 = new QCheckBox(tr("Genera report in HTML"), Frame6);
    Check1->setObjectName(QStringLiteral("Check1"));
    place(Check1, 120, 240, 1935, 285);

    Command2 = new QPushButton(tr("Informazioni su.."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, 4200, 6480 + deeper, 1455, 375);
    Command1 = new QPushButton(tr("&Calcola"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 5760, 6480 + deeper, 1335, 375);
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    // The unit a read-out's label carries, for those who hear it apart.
    txtRateoCorrente->setAccessibleDescription(tr("percentuale"));
    txtcontrovalore->setAccessibleDescription(tr("in divisa"));
    for (QLineEdit* years : {txtTTM, txtDuration, txtMduration})
        years->setAccessibleDescription(tr("in anni"));
    txtConvessita->setAccessibleDescription(tr("in anni al quadrato"));
    txtYTMNBorsa->setAccessibleDescription(tr("senza la tassazione del capital gain"));
    txtYTMNBorsa->setToolTip(tr("Il rendimento netto che pubblica la Borsa: tassa le cedole e lo "
                                "scarto di emissione, non il capital gain"));
    for (QLineEdit* real : {txtYTMRL, txtYTMRN})
        real->setAccessibleDescription(tr("sui flussi non rivalutati"));

    // Tab walks the inputs as they stand, the commission's link before its
    // field, then the report box and the buttons left to right; the
    // read-outs are reached with the mouse.
    for (QLineEdit* readOut : {txtRateoCorrente, txtcontrovalore, txtCY, txtCAY, txtYTML, txtYTMN,
                               txtYTMNBorsa, txtTTM, txtDuration, txtMduration, txtConvessita,
                               txtCoefficienteIndicizzazione, txtYTMRL, txtYTMRN})
        readOut->setFocusPolicy(Qt::ClickFocus);
    look::onActivation(LblCommissioni, [this] { LblCommissioni_Click(); });
    setTabOrder(txtPrezzoOperazione, LblCommissioni);
    setTabOrder(LblCommissioni, txtCommissioni);
    setTabOrder(txtCommissioni, txtDataUltimaCedola);
    setTabOrder(txtPrezzoRimborso, Check1);
    setTabOrder(Check1, Command2);
    setTabOrder(Command2, Command1);

    // The base index is no option: a euro-area bond needs it, and no other
    // has it, so that it is only open for the one.
    for (QLineEdit* optional : {txtDataEmissione, txtPrezzoEmissione, txtDataPrimaCedola,
                                txtCommissioni, txtDataUltimaCedola})
        look::markOptional(optional);

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    auto* decimals = new DecimalKeyFilter(this);
    for (QLineEdit* number : {txtPrezzoEmissione, txtPrezzoOperazione, txtPrezzoRimborso,
                              txtTassoCedolare, txtIndiceBase})
        number->installEventFilter(decimals);
    for (QLineEdit* withDefault : {txtDataOperazione, txtPrezzoRimborso, txtValoreNominale})
        withDefault->installEventFilter(this);
}

void frmMain::Load() {
    NomeApplicazione = QStringLiteral("Renditor");
    setWindowTitle(NomeApplicazione + u' ' + QString::number(VersionMajor) + u'.' +
                   QString::number(VersionMinor) + u'.' + QString::number(VersionRevision));
    cbxPeriodicita->addItems({tr("1 - Annuale"), tr("2 - Semestrale"), tr("4 - Trimestrale")});
    cbxPeriodicita->setCurrentIndex(-1);
    // In the order of Indicizzazione's values.
    cbxIndicizzazione->addItems({tr("Nessuna"), tr("Area euro"), tr("Italia")});
    cbxIndicizzazione->setCurrentIndex(0);
    // Only a euro-area bond has a base index of its own; the text typed stays
    // for when it is chosen again.
    txtIndiceBase->setEnabled(false);
    connect(cbxIndicizzazione, &QComboBox::currentIndexChanged, this,
            [this] { txtIndiceBase->setEnabled(indicizzazione() == Indicizzazione::AreaEuro); });
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click fills in the usual value.
        if (watched == txtDataOperazione)
            txtDataOperazione->setText(dateText(today()));
        else if (watched == txtPrezzoRimborso)
            txtPrezzoRimborso->setText(QStringLiteral("100"));
        else if (watched == txtValoreNominale)
            txtValoreNominale->setText(QStringLiteral("1000"));
        else
            return QDialog::eventFilter(watched, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Validate, then build the bond, read the tax rate and the stamp duty,
// calculate, show the results and, when asked, write and open the report; a
// step that fails says why and ends the click.
void frmMain::Command1_Click() {
    const QStringList errors = checkInputs();
    repairCommission();
    if (!errors.isEmpty()) {
        critical(look::errorList(errors, look::Checked::Inputs));
        return;
    }
    Bond bond;
    fillBond(bond);
    // One reading of the settings file for the whole calculation.
    const Settings settings;
    if (const auto& failure = settings.unreadable()) {
        critical(tr("Impossibile leggere il file delle impostazioni %1: %2")
                     .arg(failure->path, failure->reason));
        return;
    }
    const auto rate = readTaxRate(settings);
    if (!rate)
        return;
    bond.setAliquotaFiscale(*rate);
    const auto bollo = readStampDuty(settings);
    if (!bollo)
        return;
    bond.setImpostaBollo(*bollo);
    // A linked bond's index values come from one reading of the index file.
    std::optional<IndexData> indici;
    if (bond.indicizzazione() != Indicizzazione::Nessuna) {
        const auto inflation = readInflation(settings);
        if (!inflation)
            return;
        bond.setInflazioneAttesa(*inflation);
        const IndexData& read = indici.emplace();
        bond.setSerieIndici(&read.series(indexNameOf(bond.indicizzazione())));
    }
    try {
        bond.Calculate();
    } catch (const CalculationError& error) {
        critical(tr("Calcolo non eseguibile: %1")
                     .arg(IndexData::failureText(error, indici ? &*indici : nullptr)));
        if (indici)
            sayIndexFileProblems(*indici);
        return;
    }
    showResults(bond);
    if (indici)
        sayIndexFileProblems(*indici);
    if (Check1->checkState() == Qt::Checked)
        writeReport(bond);
}

// Every message of the inputs, in the order of the fields.
QStringList frmMain::checkInputs() const {
    QStringList errors;
    checkIssueData(errors);
    checkCoupon(errors);
    checkTrade(errors);
    checkRedemption(errors);
    checkFirstCoupon(errors);
    checkIndexation(errors);
    return errors;
}

std::int16_t frmMain::periodicitaScelta() const {
    const QString frequency = cbxPeriodicita->currentText();
    return frequency.isEmpty() ? 0 : static_cast<std::int16_t>(frequency[0].digitValue());
}

Indicizzazione frmMain::indicizzazione() const {
    switch (cbxIndicizzazione->currentIndex()) {
    case 1:
        return Indicizzazione::AreaEuro;
    case 2:
        return Indicizzazione::Italia;
    default:
        return Indicizzazione::Nessuna;
    }
}

// Issue date and price go together: both or neither.
// An Italian-linked bond needs its issue date, from which its indexation
// starts; its issue price may then be left out, as none.
void frmMain::checkIssueData(QStringList& errors) const {
    const QString issueDate = txtDataEmissione->text();
    const QString issuePrice = txtPrezzoEmissione->text();
    const bool priceAccepted = numberAccepted(issuePrice, InputRules::issuePriceAccepted);
    if (indicizzazione() == Indicizzazione::Italia && issuePrice.isEmpty()) {
        if (issueDate.isEmpty())
            errors << tr("Data emissione non valorizzata: un titolo indicizzato all'Italia la "
                         "richiede");
        else if (!readDate(issueDate))
            errors << tr("Data emissione non corretta");
    } else if (issuePrice.isEmpty() && !issueDate.isEmpty()) {
        errors << tr("Prezzo emissione non valorizzato");
        if (!readDate(issueDate))
            errors << tr("Data emissione non corretta");
    } else if (!issuePrice.isEmpty() && issueDate.isEmpty()) {
        errors << tr("Data emissione non valorizzata");
        if (!priceAccepted)
            errors << tr(" Prezzo emissione non corretto");
    } else if (!issuePrice.isEmpty()) {
        if (!priceAccepted)
            errors << tr(" Prezzo emissione non corretto");
        if (!readDate(issueDate))
            errors << tr("Data emissione non corretta");
    }
}

void frmMain::checkCoupon(QStringList& errors) const {
    if (txtTassoCedolare->text().isEmpty())
        errors << tr("Tasso cedolare non valorizzato");
    else if (!numberAccepted(txtTassoCedolare->text(), InputRules::couponRateAccepted))
        errors << tr("Tasso cedolare non valido");

    const QString frequency = cbxPeriodicita->currentText();
    if (frequency.isEmpty())
        errors << tr("Periodicita' cedola non valorizzata");
    else if (frequency[0] != u'1' && frequency[0] != u'2' && frequency[0] != u'4')
        errors << tr("Periodicita' cedola non corretta");
}

void frmMain::checkTrade(QStringList& errors) const {
    if (txtDataOperazione->text().isEmpty())
        errors << tr("Data operazione non valorizzata");
    else if (!readDate(txtDataOperazione->text()))
        errors << tr("Data operazione non corretta");

    if (txtPrezzoOperazione->text().isEmpty()) {
        errors << tr("Prezzo operazione non valorizzato");
    } else if (!numberAccepted(txtPrezzoOperazione->text(), InputRules::tradePriceAccepted)) {
        errors << tr("Prezzo operazione non corretto");
    }

    if (txtValoreNominale->text().isEmpty()) {
        errors << tr("Valore nominale non valorizzato");
    } else {
        const auto nominal = readNumber(txtValoreNominale->text());
        if (!nominal || !InputRules::nominalAccepted(*nominal))
            errors << tr("Valore nominale non corretto");
    }
}

// The redemption, then the order of the dates: the trade's against the
// redemption's, the issue's against both.
void frmMain::checkRedemption(QStringList& errors) const {
    if (txtDataRimborso->text().isEmpty())
        errors << tr("Data rimborso non valorizzata");
    else if (!readDate(txtDataRimborso->text()))
        errors << tr("Data rimborso non corretta");

    if (txtPrezzoRimborso->text().isEmpty())
        errors << tr("Prezzo rimborso non valorizzato");
    else if (!numberAccepted(txtPrezzoRimborso->text(), InputRules::redemptionPriceAccepted))
        errors << tr("Prezzo rimborso non corretto");

    const auto tradeDate = readDate(txtDataOperazione->text());
    const auto redemptionDate = readDate(txtDataRimborso->text());
    if (tradeDate && redemptionDate &&
        InputRules::tradeAfterRedemption(*tradeDate, *redemptionDate))
        errors << tr("Data operazione maggiore della data rimborso");
    // The batch's texts: the two modes refuse these bonds alike.
    const auto issueDate = readDate(txtDataEmissione->text());
    if (issueDate && tradeDate && InputRules::issueAfter(*issueDate, *tradeDate))
        errors << tr("Data Emissione maggior data operazione");
    if (issueDate && redemptionDate && InputRules::issueAfter(*issueDate, *redemptionDate))
        errors << tr("Data Emissione maggior data scadenza");
}

// The first coupon date, optional: a date the bond can have, against the
// issue data and the calendar the redemption and the frequency give; a field
// that could not be read has had its message and is not checked against. The
// batch's texts, as the two modes refuse these bonds alike.
void frmMain::checkFirstCoupon(QStringList& errors) const {
    const QString text = txtDataPrimaCedola->text();
    if (text.isEmpty())
        return;
    const auto first = readDate(text);
    if (!first) {
        errors << tr("Data prima cedola non corretta");
        return;
    }
    // An issue price of 0 is no issue data, as in the calculation.
    std::optional<Date> issue;
    const auto issuePrice = readNumber(txtPrezzoEmissione->text());
    if (!txtPrezzoEmissione->text().isEmpty()) {
        issue = readDate(txtDataEmissione->text());
        if (!issue || !issuePrice)
            return;
        if (*issuePrice == 0)
            issue.reset();
    }
    const auto fault =
        firstCouponFault(*first, issue, readDate(txtDataRimborso->text()), periodicitaScelta());
    if (!fault)
        return;
    switch (*fault) {
    case FirstCouponFault::WithoutIssue:
        errors << tr("Data prima cedola senza dati di emissione");
        break;
    case FirstCouponFault::NotAfterIssue:
        errors << tr("Data prima cedola non successiva alla data emissione");
        break;
    case FirstCouponFault::AfterRedemption:
        errors << tr("Data prima cedola maggior data scadenza");
        break;
    case FirstCouponFault::OffCalendar:
        errors << tr("Data prima cedola fuori dal calendario delle cedole");
        break;
    }
}

// The indexation's own inputs and the issuer's terms of a linked bond, in
// the batch's words: a base index for a euro-area bond, a coupon twice a
// year for an Italian one, the redemption at par for both. A field that could
// not be read has had its message, and is not checked against.
void frmMain::checkIndexation(QStringList& errors) const {
    const Indicizzazione kind = indicizzazione();
    if (kind == Indicizzazione::Nessuna)
        return;
    if (kind == Indicizzazione::AreaEuro) {
        if (txtIndiceBase->text().isEmpty())
            errors << tr("Indice base non valorizzato");
        else if (!numberAccepted(txtIndiceBase->text(), InputRules::baseIndexAccepted))
            errors << tr("Indice base non corretto");
    }
    if (kind == Indicizzazione::Italia &&
        InputRules::italianLinkedFrequencyFault(periodicitaScelta()))
        errors << tr("Periodicità cedola di un titolo indicizzato all'Italia non semestrale");
    const auto redemption = readNumber(txtPrezzoRimborso->text());
    if (redemption && InputRules::linkedRedemptionFault(*redemption))
        errors << tr("Prezzo rimborso di un titolo indicizzato diverso da 100");
}

// A commission left empty or mistyped counts as none.
void frmMain::repairCommission() {
    if (txtCommissioni->text().isEmpty() || !readNumber(txtCommissioni->text()))
        txtCommissioni->setText(QStringLiteral("0"));
}

// The inputs, once checked, read into the bond.
void frmMain::fillBond(Bond& bond) const {
    const QString issuePrice = txtPrezzoEmissione->text();
    const Indicizzazione kind = indicizzazione();
    if (!issuePrice.isEmpty()) {
        bond.setPrezzoEmissione(*readNumber(issuePrice));
        bond.setDataEmissione(*readDate(txtDataEmissione->text()));
    } else {
        bond.setPrezzoEmissione(0);
        // Its indexation starts there, an issue price or not.
        if (kind == Indicizzazione::Italia)
            bond.setDataEmissione(*readDate(txtDataEmissione->text()));
    }
    bond.setIndicizzazione(kind);
    if (kind == Indicizzazione::AreaEuro)
        bond.setIndiceBase(*readNumber(txtIndiceBase->text()));
    bond.setTassoCedolare(*readNumber(txtTassoCedolare->text()) / 100);
    bond.setCommissioni(*readNumber(txtCommissioni->text()));
    bond.setPeriodicita(periodicitaScelta());
    bond.setDataOperazione(*readDate(txtDataOperazione->text()));
    bond.setPrezzoOperazione(*readNumber(txtPrezzoOperazione->text()));
    bond.setValoreNominale(*toInt32(*readNumber(txtValoreNominale->text())));
    bond.setDatarimborso(*readDate(txtDataRimborso->text()));
    bond.setPrezzoRimborso(*readNumber(txtPrezzoRimborso->text()));
    if (const auto first = readDate(txtDataPrimaCedola->text()))
        bond.setDataPrimaCedola(*first);
}

// The withholding-tax rate as a fraction, from the percentage in the settings
// file, 12.5 % when it names none; nothing, once the user is told, when it
// names one that is no percentage, as a silent default would compute the
// wrong taxes.
std::optional<double> frmMain::readTaxRate(const Settings& settings) const {
    const SettingValue value = settings.value(Settings::AliquotaTassazione);
    if (value.state == SettingValue::State::Bad) {
        critical(tr("Aliquota di tassazione non valida nel file renditor.ini"));
        return std::nullopt;
    }
    return value.number.value_or(12.5) / 100;
}

// The stamp duty a year as a fraction, 0 when the settings file names none;
// nothing, once the user is told, when it names one that is no percentage
// from 0 to 5.
std::optional<double> frmMain::readStampDuty(const Settings& settings) const {
    const SettingValue value = settings.value(Settings::ImpostaBollo);
    if (value.state == SettingValue::State::Bad) {
        critical(tr("Imposta di bollo non valida nel file renditor.ini"));
        return std::nullopt;
    }
    return value.number.value_or(0.0) / 100;
}

// The inflation an Italian or euro-area-linked bond's index is projected at,
// a fraction, 2 % when the settings file names none; nothing, once the user
// is told, when it names one that is no percentage from -50 to 50. Read for a
// linked bond only: no other calculation depends on it.
std::optional<double> frmMain::readInflation(const Settings& settings) const {
    const SettingValue value = settings.value(Settings::InflazioneAttesa);
    if (value.state == SettingValue::State::Bad) {
        critical(
            tr("Inflazione attesa non valida nel file renditor.ini: %1 (un numero da -50 a 50)")
                .arg(value.text));
        return std::nullopt;
    }
    return value.number ? *value.number / 100 : DefaultAssumedInflation;
}

// The index file's lines that were not used, or why it could not be read, in
// one box after the results that the rest of the file gave: the first ten,
// and how many more.
void frmMain::sayIndexFileProblems(const IndexData& indici) const {
    constexpr qsizetype Shown = 10;
    const QStringList problems = indici.problems();
    if (problems.isEmpty())
        return;
    QString text = indici.state() == IndexData::State::Unreadable
                       ? tr("Il file degli indici non è stato letto:")
                       : tr("Righe del file degli indici non usate:");
    for (qsizetype i = 0; i < std::min(problems.size(), Shown); ++i)
        text += QStringLiteral("\r\n - ") + problems[i];
    if (problems.size() > Shown)
        text += QStringLiteral("\r\n") + tr("e altre %1").arg(problems.size() - Shown);
    toolkit().messageBox(text, messageTitle(), MessageButtons::Ok, MessageIcon::Warning);
}

void frmMain::showResults(const Bond& bond) {
    txtDataUltimaCedola->setText(dateText(bond.DataUltimaCedola()));
    txtRateoCorrente->setText(readOut(bond.RateoCorrenteLordo() * 100, 3));
    txtcontrovalore->setText(readOut(bond.controvaloreAcquisto(), 2));
    txtCY->setText(readOut(bond.CurrentYield() * 100, 4));
    txtCAY->setText(readOut(bond.CurrentAdjustedYield() * 100, 4));
    txtYTML->setText(readOut(bond.YieldToMaturityLordo() * 100, 4));
    txtYTMN->setText(readOut(bond.YieldToMaturityNetto() * 100, 4));
    txtYTMNBorsa->setText(readOut(bond.YieldToMaturityNettoBorsa() * 100, 4));
    txtTTM->setText(readOut(bond.TimeToMaturity(), 4));
    txtDuration->setText(readOut(bond.Duration(), 4));
    txtMduration->setText(readOut(bond.DurationM(), 4));
    txtConvessita->setText(readOut(bond.Convessita(), 4));
    if (bond.indicizzazione() == Indicizzazione::Nessuna) {
        for (QLineEdit* linked : {txtCoefficienteIndicizzazione, txtYTMRL, txtYTMRN})
            linked->clear();
        lblIndiciStimati->clear();
        return;
    }
    txtCoefficienteIndicizzazione->setText(readOut(bond.CoefficienteIndicizzazione(), 5));
    txtYTMRL->setText(readOut(bond.YieldToMaturityRealeLordo() * 100, 4));
    txtYTMRN->setText(readOut(bond.YieldToMaturityRealeNetto() * 100, 4));
    const QString inflation = numberText(bond.InflazioneAttesa() * 100);
    if (const auto projected = bond.IndiciStimati())
        lblIndiciStimati->setText(
            tr("Indici stimati dal %1 al %2 all'inflazione attesa del %3 % annuo")
                .arg(QString::fromStdString(monthText(projected->primo)),
                     QString::fromStdString(monthText(projected->ultimo)), inflation));
    else
        lblIndiciStimati->setText(tr("Nessun indice stimato: tutti i mesi dal file degli indici"));
}

// The page's name is the program's, not the user's: a link under it is no
// wish to write elsewhere, and is never followed.
void frmMain::writeReport(const Bond& bond) {
    const QString path = reportFilePath();
    // The page declares no character set; browsers then read Windows-1252.
    const QByteArray bytes = encodeWindows1252(QString::fromStdString(createHTMLReport(bond)));
    if (const auto failure = replaceFile(path, bytes, PendingFile::Links::Refused)) {
        critical(tr("Impossibile scrivere il report %1: %2").arg(path, *failure));
        return;
    }
    toolkit().openDocument(path);
}

void frmMain::Command2_Click() {
    frmAbout about(this);
    about.exec();
}

// The commission window works out the commission of the trade typed here.
void frmMain::LblCommissioni_Click() {
    const QString nominalText = txtValoreNominale->text();
    const QString priceText = txtPrezzoOperazione->text();
    const auto nominal = readNumber(nominalText);
    const auto price = readNumber(priceText);
    QString problem;
    if (nominalText.isEmpty())
        problem = tr("Valorizzare il valore nominale");
    else if (!nominal || *nominal < 0)
        problem = tr("Verificare il valore nominale");
    else if (priceText.isEmpty())
        problem = tr("Valorizzare il prezzo dell'operazione");
    else if (!price || !InputRules::commissionPriceAccepted(*price))
        problem = tr("Verificare il prezzo dell'operazione");
    if (!problem.isEmpty()) {
        critical(problem);
        return;
    }

    // Owned by this window, so that the desktop keeps it over it.
    if (!m_commissioni)
        m_commissioni = std::make_unique<frmCommissioni>(this);
    frmCommissioni& window = *m_commissioni;
    window.setPrezzo(*price);
    window.setNominale(*nominal);
    look::centreOn(&window, this);
    window.exec();
    // However the window was closed, its commission comes back.
    txtCommissioni->setText(numberText(window.Commissioni()));
}

frmCommissioni* frmMain::commissionWindow() const {
    return m_commissioni.get();
}

} // namespace renditor
