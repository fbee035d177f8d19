#include "report/HtmlReport.h"

#include "LocaleScope.h"
#include "QtPrinters.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

QStringList linesOf(const Bond& bond) {
    return QString::fromStdString(createHTMLReport(bond)).split(QStringLiteral("\r\n"));
}

// The cell that follows the row's label, found by the label and not by its
// place, so that a line added elsewhere does not move it.
QString cellOf(const QStringList& lines, const char* label) {
    const auto at = lines.indexOf(u"<TD>"_qs + QString::fromUtf8(label) + u"</TD>"_qs);
    return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : u"(manca)"_qs;
}

TEST(HtmlReportTest, WithoutEventsTheCashFlowTableHasItsTwoHeadRowsOnly) {
    LocaleScope locale("it_IT");
    const QStringList lines = linesOf(Bond());
    const auto start = lines.indexOf(
        u"<TABLE Border=\"1\" cellpadding=\"1\" width=\"60%\"  align = \"CENTER\">"_qs);
    ASSERT_GE(start, 0);
    // Title row, then the eleven lines of the heading row, then the table ends.
    EXPECT_TRUE(
        lines[start + 1].contains(u"Flussi di cassa generati dall'acquisto dell' obbligazione"));
    EXPECT_EQ(lines.mid(start + 2, 11),
              (QStringList{u"<TR>"_qs, u"<TD align=\"center\">"_qs, u"Data"_qs, u"</TD>"_qs,
                           u"<TD align=\"center\">"_qs, u"Descrizione movimento"_qs, u"</TD>"_qs,
                           u"<TD align=\"center\">"_qs, u"Importo"_qs, u"</TD>"_qs, u"</TR>"_qs}));
    EXPECT_EQ(lines[start + 13], u"</TABLE>");
    EXPECT_EQ(lines.first(), u"<HTML>");
    EXPECT_EQ(lines.last(), u"</HTML>"); // and no line break after it
    // An unset issue date and price, as a purchase without issue data has them.
    EXPECT_EQ(cellOf(lines, "Data emissione titolo"), u"<TD align=\"center\">00:00:00</TD>");
    EXPECT_EQ(cellOf(lines, "Prezzo emissione titolo"), u"<TD align=\"center\">,000</TD>");
}

TEST(HtmlReportTest, FrequencyTextsAndPatterns) {
    LocaleScope locale("it_IT");
    for (const auto& [periodicita, text] :
         {std::pair{1, "Annuale"}, std::pair{2, "Semestrale"}, std::pair{4, "Trimestrale"},
          std::pair{3, "Trimestrale"}}) {
        Bond b;
        b.setPeriodicita(static_cast<std::int16_t>(periodicita));
        b.setTassoCedolare(0.04125);
        const QStringList lines = linesOf(b);
        EXPECT_EQ(cellOf(lines, "Periodicità cedola"),
                  u"<TD align=\"center\">"_qs + QLatin1String(text) + u"</TD>"_qs)
            << periodicita;
        // The rate in percent.
        EXPECT_EQ(cellOf(lines, "Tasso cedolare annuo"), u"<TD align=\"center\">4,125</TD>");
    }
}

} // namespace
