#include "windows/frmAbout.h"

#include "platform/Toolkit.h"
#include "windows/About.h"

#include "ModalHelper.h"
#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "ReleaseText.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

class frmAboutTest : public ::testing::Test {
protected:
    frmAboutTest() { NomeApplicazione = QStringLiteral("Renditor"); }
    RecordingToolkit desktop;
};

TEST_F(frmAboutTest, ShowsNameVersionAndDescription) {
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), u"Informazioni su Renditor");
    EXPECT_EQ(about.lblTitle->text(), u"Renditor");
    EXPECT_EQ(about.lblVersion->text(), u"Versione "_qs + releaseText());
    EXPECT_EQ(about.lblDescription->text(), u"Il presente programma calcola rendimenti e durate di "
                                            u"titoli obbligazionari a tasso fisso");
    EXPECT_EQ(about.lblDisclaimer->text(),
              u"Per segnalazione di anomalie e/o suggerimenti vi prego di "
              u"contattarmi alla seguente e-mail");
    EXPECT_EQ(about.Label3->text(), QString::fromUtf8(ContactEmail));
    EXPECT_EQ(about.Label5->text(), QString::fromUtf8(HomePage));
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
    frmAbout about;
    about.show();
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    QTest::mouseClick(about.Label5, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, (QStringList{u"mailto:"_qs + QString::fromUtf8(ContactEmail),
                                           u"mailto:"_qs + QString::fromUtf8(ContactEmail),
                                           QString::fromUtf8(HomePage)}));
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.Label3->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
