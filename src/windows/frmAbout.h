#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace renditor {

// The program's name, version and description, and two links: the contact
// address (opened as mailto:) and the home page. A link the build names no
// address for is not shown, nor the invitation to write without an address.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    // Where users reach the program's makers.
    struct Addresses {
        QString email, homePage;
        // As the build names them (windows/About.h); empty by default.
        static Addresses ofBuild();
    };

    explicit frmAbout(QWidget* parent = nullptr, const Addresses& addresses = Addresses::ofBuild());
    ~frmAbout() override;

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* Label5;
    QLabel* lblDescription;
    QFrame* Line1;
    QLabel* lblDisclaimer;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    QPushButton* cmdOK;

private:
    void setupUi(const Addresses& addresses);
    void Load();
    void Label3_Click();
    void Label5_Click();
};

} // namespace renditor
