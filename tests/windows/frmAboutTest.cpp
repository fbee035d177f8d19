#include "windows/frmAbout.h"

#include "platform/Toolkit.h"

#include "ModalHelper.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "ReleaseText.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using namespace renditor;

namespace {

// Addresses as a build may name them.
const frmAbout::Addresses Both{u"aiuto@renditor.example"_qs, u"https://renditor.example/"_qs};

class frmAboutTest : public ::testing::Test {
protected:
    frmAboutTest() { NomeApplicazione = QStringLiteral("Renditor"); }
    RecordingToolkit desktop;
};

TEST_F(frmAboutTest, ShowsNameVersionAndDescription) {
    frmAbout about(nullptr, Both);
    EXPECT_EQ(about.windowTitle(), u"Informazioni su Renditor");
    EXPECT_EQ(about.lblTitle->text(), u"Renditor");
    EXPECT_EQ(about.lblVersion->text(), u"Versione "_qs + releaseText());
    EXPECT_EQ(about.lblDescription->text(), u"Il presente programma calcola rendimenti e durate di "
                                            u"titoli obbligazionari a tasso fisso");
    EXPECT_EQ(about.lblDisclaimer->text(),
              u"Per segnalazione di anomalie e/o suggerimenti vi prego di "
              u"contattarmi alla seguente e-mail");
    EXPECT_EQ(about.Label3->text(), Both.email);
    EXPECT_EQ(about.Label5->text(), Both.homePage);
    EXPECT_GT(about.lblTitle->font().pointSizeF(), 15);
    EXPECT_TRUE(about.cmdOK->isDefault());
}

TEST_F(frmAboutTest, EnterAndEscCloseLikeOk) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        frmAbout about;
        onNextModal([key](QWidget* modal) { QTest::keyClick(modal, key); });
        about.exec();
        EXPECT_FALSE(about.isVisible()) << key;
    }
    frmAbout about;
    onNextModal([&](QWidget*) { QTest::mouseClick(about.cmdOK, Qt::LeftButton); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST_F(frmAboutTest, EachClickOnALinkIsOneRequest) {
    frmAbout about(nullptr, Both);
    about.show();
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    QTest::mouseClick(about.Label5, Qt::LeftButton);
    EXPECT_EQ(desktop.opened,
              (QStringList{u"mailto:aiuto@renditor.example"_qs, u"mailto:aiuto@renditor.example"_qs,
                           u"https://renditor.example/"_qs}));
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.Label3->cursor().shape(), Qt::PointingHandCursor);
}

// A link the build names no address for is not shown, and without an e-mail
// address neither is the invitation to write to it; what is shown is reached
// with Tab. The build names none unless told (RENDITOR_CONTACT_EMAIL,
// RENDITOR_HOME_PAGE).
TEST_F(frmAboutTest, OnlyTheAddressesTheBuildNamesAreShown) {
    struct Case {
        frmAbout::Addresses addresses;
        bool email, homePage;
    } cases[] = {
        {Both, true, true},
        {{Both.email, {}}, true, false},
        {{{}, Both.homePage}, false, true},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        frmAbout about(nullptr, c.addresses);
        about.show();
        const std::string what = (c.addresses.email + u'|' + c.addresses.homePage).toStdString();
        EXPECT_EQ(about.Label5->isVisible(), c.homePage) << what;
        for (QLabel* contact : {about.lblDisclaimer, about.Label1, about.Label3})
            EXPECT_EQ(contact->isVisible(), c.email)
                << what << ' ' << contact->objectName().toStdString();
        EXPECT_TRUE(about.lblDescription->isVisible() && about.Label2->isVisible()) << what;
        QStringList reached;
        for (QWidget* w = about.cmdOK->nextInFocusChain(); w != about.cmdOK;
             w = w->nextInFocusChain())
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                reached << w->objectName();
        QStringList expected;
        if (c.homePage)
            expected << u"Label5"_qs;
        if (c.email)
            expected << u"Label3"_qs;
        EXPECT_EQ(reached, expected) << what;
    }
}

} // namespace
