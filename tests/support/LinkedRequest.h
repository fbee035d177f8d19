#pragma once

#include "windows/frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

// Types the Italian-linked bond of examples/indicizzati.txt into the main
// window (Italian notation, report box unticked, no commissions): the BTP
// Italia 1.60 % 28 June 2030, issued at 100, bought on 15 September 2022 at
// 99 for 10,000 nominal; and presses Calcola.
inline void calculateLinkedRequest(renditor::frmMain& window) {
    const std::pair<QLineEdit*, const char*> typed[] = {
        {window.txtDataEmissione, "28/06/2022"},  {window.txtPrezzoEmissione, "100"},
        {window.txtTassoCedolare, "1,6"},         {window.txtDataPrimaCedola, ""},
        {window.txtDataOperazione, "15/09/2022"}, {window.txtPrezzoOperazione, "99"},
        {window.txtValoreNominale, "10000"},      {window.txtCommissioni, ""},
        {window.txtDataRimborso, "28/06/2030"},   {window.txtPrezzoRimborso, "100"}};
    for (const auto& [field, text] : typed) {
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    // "2 - Semestrale" and "Italia", in whatever language the lists speak.
    window.cbxPeriodicita->setCurrentIndex(1);
    window.cbxIndicizzazione->setCurrentIndex(2);
    window.Check1->setChecked(false);
    QTest::mouseClick(window.Command1, Qt::LeftButton);
}
