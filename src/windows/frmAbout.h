#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace renditor {

// The program's name, version and description, and two links: the contact
// address (opened as mailto:) and the home page.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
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
    void setupUi();
    void Load();
    void Label3_Click();
    void Label5_Click();
};

} // namespace renditor
