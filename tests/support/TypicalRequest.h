#pragma once

#include "windows/frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

// Types the typical purchase into the main window (Italian notation, report
// box unticked) and presses Calcola.
inline void calculateTypicalRequest(renditor::frmMain& window) {
    const std::pair<QLineEdit*, const char*> typed[] = {
        {window.txtDataEmissione, "01/03/2004"}, {window.txtPrezzoEmissione, "97"},
        {window.txtTassoCedolare, "4"},          {window.txtDataOperazione, "24/07/2006"},
        {window.txtPrezzoOperazione, "98,5"},    {window.txtValoreNominale, "10000"},
        {window.txtCommissioni, "15"},           {window.txtDataRimborso, "01/03/2009"},
        {window.txtPrezzoRimborso, "100"}};
    for (const auto& [field, text] : typed) {
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    // "2 - Semestrale", in whatever language the list speaks.
    window.cbxPeriodicita->setCurrentIndex(1);
    window.Check1->setChecked(false);
    QTest::mouseClick(window.Command1, Qt::LeftButton);
}
