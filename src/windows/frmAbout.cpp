#include "frmAbout.h"

#include "common/Version.h"
#include "platform/Toolkit.h"
#include "windows/About.h"
#include "windows/LinkActivation.h"
#include "windows/WindowLook.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace renditor {

namespace {

// Wraps the shared label helper: the text starts at the top left, so a caption that wraps grows
// downwards, and the control gets an object name.
QLabel* label(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h) {
    QLabel* lbl = look::label(parent, text, l, t, w, h, Qt::AlignLeft | Qt::AlignTop);
    lbl->setObjectName(QString::fromLatin1(name));
    return lbl;
}

} // namespace

frmAbout::Addresses frmAbout::Addresses::ofBuild() {
    return {QString::fromUtf8(ContactEmail), QString::fromUtf8(HomePage)};
}

frmAbout::frmAbout(QWidget* parent, const Addresses& addresses) : QDialog(parent) {
    setupUi(addresses);
    Load();
    look::fitTexts(this);
    Line1->resize(width(), Line1->height());
    // Over its owner, where the user looks; alone, in the screen's middle.
    if (parent)
        look::centreOn(this, parent->window());
    else
        look::centreOn(this, look::screenArea(this));
}

frmAbout::~frmAbout() = default;

void frmAbout::setupUi(const Addresses& addresses) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(look::font());
    setWindowIcon(look::programIcon());
    // The rows of a link without an address are left out, and what stands
    // below them moves up (in twips, as the places are given).
    const int noHomePage = addresses.homePage.isEmpty() ? 1125 - 840 : 0;
    const int noContact = addresses.email.isEmpty() ? 3360 - 2400 : 0;
    setFixedSize(look::px(6180), look::px(4095 - noHomePage - noContact));

    lblTitle = label(this, "lblTitle", QString(), 960, 120, 3885, 480);
    lblTitle->setFont(look::font(15.75));
    lblVersion = label(this, "lblVersion", QString(), 960, 600, 3885, 225);
    Label5 = label(this, "Label5", addresses.homePage, 960, 840, 3975, 255);
    look::makeLink(Label5, "#0000FF");
    lblDescription = label(this, "lblDescription", QString(), 960, 1125 - noHomePage, 3885, 810);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    QPalette white = Line1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Line1->setPalette(white);
    Line1->setGeometry(0, look::px(2160 - noHomePage), width(), 2);

    lblDisclaimer = label(this, "lblDisclaimer",
                          tr("Per segnalazione di anomalie e/o suggerimenti vi prego di "
                             "contattarmi alla seguente e-mail"),
                          240, 2400 - noHomePage, 3870, 465);
    Label1 = label(this, "Label1", tr("Assistenza:"), 240, 3000 - noHomePage, 1095, 255);
    Label3 = label(this, "Label3", addresses.email, 1560, 3000 - noHomePage, 1815, 255);
    look::makeLink(Label3, "#0000FF");
    // An address is never broken across lines.
    Label3->setWordWrap(false);
    Label2 = label(this, "Label2",
                   tr("Grazie a chi ha contribuito con idee e con la conversione dei "
                      "risultati tramite fogli di stile XSLT."),
                   240, 3360 - noHomePage - noContact, 4335, 495);

    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    look::place(cmdOK, 4800, 3600 - noHomePage - noContact, 1260, 345);
    // Both the default and the cancel button: Enter and Esc close like OK.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // OK has the focus, so that Enter closes; Tab then reaches the links as
    // they stand, top first.
    look::onActivation(Label5, [this] { Label5_Click(); });
    look::onActivation(Label3, [this] { Label3_Click(); });
    setTabOrder(cmdOK, Label5);
    setTabOrder(Label5, Label3);
    cmdOK->setFocus();
    Label3->setAccessibleDescription(tr("Scrive all'assistenza"));
    Label5->setAccessibleDescription(tr("Apre la pagina del programma"));

    // No link leads nowhere, and no invitation names an address not there.
    // Hidden, they take no room either when the texts are fitted.
    Label5->setHidden(addresses.homePage.isEmpty());
    for (QLabel* contact : {lblDisclaimer, Label1, Label3})
        contact->setHidden(addresses.email.isEmpty());
}

void frmAbout::Load() {
    // Successive arg() calls fill the lowest marker left, so the version below reads major, minor,
    // revision: 2, 0 and 5 give "Versione 2.0.5".
    setWindowTitle(tr("Informazioni su %1").arg(NomeApplicazione));
    lblVersion->setText(
        tr("Versione %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));
    lblTitle->setText(NomeApplicazione);
    lblDescription->setText(tr("Il presente programma calcola rendimenti e durate di "
                               "titoli obbligazionari a tasso fisso"));
}

void frmAbout::Label3_Click() {
    // The label shows the bare address and also supplies the target, so changing its text changes
    // where the link leads.
    toolkit().openDocument(QStringLiteral("mailto:") + Label3->text());
}

void frmAbout::Label5_Click() {
    toolkit().openDocument(Label5->text());
}

} // namespace renditor
