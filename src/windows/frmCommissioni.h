#pragma once

#include "settings/ScenarioStore.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace renditor {

// Works out the commission of the trade being entered: a percentage of its
// value (nominal times price over 100), raised to a minimum and capped at a
// maximum, from a stored scenario or typed in. One instance serves the whole
// run: its values and scenario list outlive each closing, so Commissioni can
// be read once the modal showing is over.
class frmCommissioni : public QDialog {
    Q_OBJECT

public:
    explicit frmCommissioni(QWidget* parent = nullptr);
    ~frmCommissioni() override;

    double Commissioni() const { return m_commissioni; }
    void setPrezzo(double value) { m_prezzo = value; }
    void setNominale(double value) { m_nominale = value; }

    QGroupBox* Frame1;
    QLabel* Label4;
    QComboBox* cbxScenario;
    QPushButton* Command1;
    QPushButton* Command2;
    QLineEdit* txtComPerc;
    QLineEdit* txtComMin;
    QLineEdit* txtComMax;
    QGroupBox* Frame2;
    QLineEdit* txtNominale;
    QLineEdit* txtPrezzoOperazione;
    QGroupBox* Frame3;
    QLineEdit* txtCommissioni;
    QPushButton* btnCalcola;
    QPushButton* btnConferma;

protected:
    // Activation: every showing starts afresh from the stored scenarios.
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    void Activate();
    void fillScenarioList();
    void selectScenario(int index);
    void cbxScenario_Click();
    void CalcolaCommissioni();
    void btnConferma_Click();
    void Command2_Click();
    void Command1_Click();
    // The messages of the three terms, in their order.
    QStringList checkTerms() const;
    void showErrors(const QStringList& errors) const;
    void showSaveFailure(const ScenarioStore::Failure& failure) const;

    double m_commissioni = 0;
    double m_prezzo = 0;
    double m_nominale = 0;
    ScenarioStore m_scenari;
};

} // namespace renditor
