#pragma once

#include "engine/LinkedCoefficients.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace renditor {

class Bond;
class IndexData;
class Settings;
class frmCommissioni;

// The main window: one bond purchase typed in, validated with every problem
// shown at once, calculated, its results shown and, on request, its cash-flow
// report written and opened.
class frmMain : public QDialog {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Inputs.
    QLineEdit* txtDataEmissione;
    QLineEdit* txtPrezzoEmissione;
    QLineEdit* txtTassoCedolare;
    QComboBox* cbxPeriodicita;
    QLineEdit* txtDataPrimaCedola;
    // An inflation-linked bond's indexation (none, euro area, Italy) and a
    // euro-area bond's base reference index, which only it has.
    QComboBox* cbxIndicizzazione;
    QLineEdit* txtIndiceBase;
    QLineEdit* txtDataOperazione;
    QLineEdit* txtValoreNominale;
    QLineEdit* txtPrezzoOperazione;
    QLabel* LblCommissioni;
    QLineEdit* txtCommissioni;
    QLineEdit* txtDataUltimaCedola;
    QLineEdit* txtDataRimborso;
    QLineEdit* txtPrezzoRimborso;
    QCheckBox* Check1;
    // Read-outs.
    QLineEdit* txtRateoCorrente;
    QLineEdit* txtcontrovalore;
    QLineEdit* txtCY;
    QLineEdit* txtCAY;
    QLineEdit* txtYTML;
    QLineEdit* txtYTMN;
    QLineEdit* txtYTMNBorsa;
    QLineEdit* txtTTM;
    QLineEdit* txtDuration;
    QLineEdit* txtMduration;
    QLineEdit* txtConvessita;
    // A linked bond's: the coefficient of the trade date, the real yields and
    // the months of the index that had to be projected; empty otherwise.
    QLineEdit* txtCoefficienteIndicizzazione;
    QLineEdit* txtYTMRL;
    QLineEdit* txtYTMRN;
    QLabel* lblIndiciStimati;
    // Buttons and frames.
    QPushButton* Command1;
    QPushButton* Command2;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QGroupBox* Frame4;
    QGroupBox* Frame5;
    QGroupBox* Frame6;
    QGroupBox* Frame7;
    QGroupBox* Frame8;
    QGroupBox* Frame9;
    QGroupBox* Frame10;

    // The commission window once it has been opened; it keeps its data
    // between showings.
    frmCommissioni* commissionWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc does not close the main window, as it would a dialog's.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void Load();
    void Command1_Click();
    // The steps of the calculation.
    QStringList checkInputs() const;
    void checkIssueData(QStringList& errors) const;
    void checkCoupon(QStringList& errors) const;
    void checkFirstCoupon(QStringList& errors) const;
    void checkTrade(QStringList& errors) const;
    void checkRedemption(QStringList& errors) const;
    void checkIndexation(QStringList& errors) const;
    Indicizzazione indicizzazione() const;
    // The coupons a year of the frequency chosen; 0 when none is.
    std::int16_t periodicitaScelta() const;
    void repairCommission();
    void fillBond(Bond& bond) const;
    std::optional<double> readTaxRate(const Settings& settings) const;
    std::optional<double> readStampDuty(const Settings& settings) const;
    std::optional<double> readInflation(const Settings& settings) const;
    void sayIndexFileProblems(const IndexData& indici) const;
    void showResults(const Bond& bond);
    void writeReport(const Bond& bond);
    void Command2_Click();
    void LblCommissioni_Click();

    std::unique_ptr<frmCommissioni> m_commissioni;
};

} // namespace renditor
