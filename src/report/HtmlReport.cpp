#include "HtmlReport.h"

#include "common/Rounding.h"
#include "platform/LocaleText.h"

#include <QString>
#include <QStringList>

namespace renditor {

namespace {

QString threeDecimals(double value) {
    return formatNumber(value, u"##.##0");
}

void dataRow(QStringList& page, const char* label, const QString& value) {
    page << QStringLiteral("<TR>") << QString::fromUtf8(label)
         << QStringLiteral("<TD align=\"center\">") + value + QStringLiteral("</TD>")
         << QStringLiteral("</TR>");
}

void resultRow(QStringList& page, const char* label, const QString& value) {
    page << QStringLiteral("<TR>") << QString::fromUtf8(label)
         << QStringLiteral("<TD align=\"right\">") + value + QStringLiteral("</TD>")
         << QStringLiteral("</TR>");
}

} // namespace

std::string createHTMLReport(const Bond& b) {
    QStringList page;
    page.reserve(64 + 11 * static_cast<qsizetype>(b.eventi().size()));
    page << u"<HTML>"_qs << u"<HEAD>"_qs << u"<TITLE>Report dati obbligazione</TITLE>"_qs
         << u"</HEAD>"_qs << u"<STYLE type=\"text/css\">"_qs
         << u"th {FONT-FAMILY: Arial;font-size: 14; font-weigth: bold;}"_qs
         << u"td {font-family : Arial ;font-size : 12;font-weight : normal;}"_qs << u"</STYLE>"_qs
         << u"<BODY>"_qs;

    page
        << u"<TABLE Border=\"1\" cellpadding=\"1\" width=\"60%\" align = \"CENTER\">"_qs
        << u"<TR><TH colspan =\"2\" align=\"center\" color \"white\">Dati obbligazione</TH></TR>"_qs;
    dataRow(page, "<TD>Data emissione titolo</TD>", dateText(b.DataEmissione()));
    dataRow(page, "<TD>Prezzo emissione titolo</TD>", threeDecimals(b.PrezzoEmissione()));
    dataRow(page, "<TD>Data operazione</TD>", dateText(b.DataOperazione()));
    dataRow(page, "<TD>Prezzo operazione</TD>", threeDecimals(b.PrezzoOperazione()));
    dataRow(page, "<TD>Commissioni</TD>", threeDecimals(b.Commissioni()));
    dataRow(page, "<TD>Valore nominale operazione</TD>", threeDecimals(b.ValoreNominale()));
    dataRow(page, "<TD>Tasso cedolare annuo</TD>", threeDecimals(b.TassoCedolare() * 100));
    page << u"<TR>"_qs << u"<TD>Periodicità cedola</TD>"_qs
         << (b.Periodicita() == 1   ? u"<TD align=\"center\">Annuale</TD>"_qs
             : b.Periodicita() == 2 ? u"<TD align=\"center\">Semestrale</TD>"_qs
                                    : u"<TD align=\"center\">Trimestrale</TD>"_qs)
         << u"</TR>"_qs;
    if (!b.DataPrimaCedola().isZero())
        dataRow(page, "<TD>Data prima cedola</TD>", dateText(b.DataPrimaCedola()));
    dataRow(page, "<TD>Data rimborso</TD>", dateText(b.Datarimborso()));
    dataRow(page, "<TD>Prezzo rimborso</TD>", threeDecimals(b.PrezzoRimborso()));
    if (b.ImpostaBollo() > 0)
        dataRow(page, "<TD>Imposta di bollo annua</TD>", threeDecimals(b.ImpostaBollo() * 100));
    const bool linked = b.indicizzazione() != Indicizzazione::Nessuna;
    if (linked) {
        dataRow(page, "<TD>Indicizzazione</TD>",
                b.indicizzazione() == Indicizzazione::AreaEuro ? u"Area euro (HICPxT)"_qs
                                                               : u"Italia (FOI)"_qs);
        if (b.indicizzazione() == Indicizzazione::AreaEuro)
            dataRow(page, "<TD>Indice base</TD>", numberText(b.IndiceBase()));
        dataRow(page, "<TD>Inflazione attesa annua</TD>", numberText(b.InflazioneAttesa() * 100));
    }
    page << u"</TABLE>"_qs << u"<BR><BR>"_qs;

    page << u"<TABLE Border=\"1\" cellpadding=\"1\" width=\"60%\"  align = \"CENTER\">"_qs
         << u"<TR><TH colspan =\"3\" align=\"center\" color \"white\">Flussi di cassa generati "
            u"dall'acquisto dell' obbligazione</TH></TR>"_qs;
    page << u"<TR>"_qs << u"<TD align=\"center\">"_qs << u"Data"_qs << u"</TD>"_qs
         << u"<TD align=\"center\">"_qs << u"Descrizione movimento"_qs << u"</TD>"_qs
         << u"<TD align=\"center\">"_qs << u"Importo"_qs << u"</TD>"_qs << u"</TR>"_qs;
    for (const Evento& e : b.eventi())
        page << u"<TR>"_qs << u"<TD align=\"center\">"_qs << dateText(e.DataEvento()) << u"</TD>"_qs
             << u"<TD>"_qs << QString::fromStdString(e.DescrizioneEvento()) << u"</TD>"_qs
             << u"<TD align=\"right\">"_qs << threeDecimals(e.importoConSegno()) << u"</TD>"_qs
             << u"</TR>"_qs;
    page << u"</TABLE>"_qs;

    page << u"<TABLE Border=\"1\" cellpadding=\"1\" width=\"60%\"  align = \"CENTER\">"_qs
         << u"<TR><TH colspan =\"2\" align=\"center\" color \"white\">Dati calcolati</TH></TR>"_qs;
    resultRow(page, "<TD>Controvalore operazione di acquisto</TD>",
              formatNumber(b.controvaloreAcquisto(), u"##.#0"));
    resultRow(page, "<TD>Rateo corrente lordo</TD>", threeDecimals(b.RateoCorrenteLordo() * 100));
    resultRow(page, "<TD>Current Yield</TD>", threeDecimals(b.CurrentYield() * 100));
    resultRow(page, "<TD>Adjusted Current Yield</TD>",
              threeDecimals(b.CurrentAdjustedYield() * 100));
    resultRow(page, "<TD>Yield to maturity(lordo)</TD>",
              threeDecimals(b.YieldToMaturityLordo() * 100));
    resultRow(page, "<TD>Yield to maturity(netto)</TD>",
              threeDecimals(b.YieldToMaturityNetto() * 100));
    resultRow(page, "<TD>Yield to maturity(netto Borsa)</TD>",
              threeDecimals(b.YieldToMaturityNettoBorsa() * 100));
    if (const auto simple = b.RendimentoSemplice())
        resultRow(page, "<TD>Rendimento semplice</TD>", threeDecimals(*simple * 100));
    // A linked bond's yields above are the nominal ones; these are on the
    // flows not revalued.
    if (linked) {
        resultRow(page, "<TD>Coefficiente di indicizzazione</TD>",
                  numberText(RoundHalfEven(b.CoefficienteIndicizzazione(), 5)));
        resultRow(page, "<TD>Yield to maturity reale(lordo)</TD>",
                  threeDecimals(b.YieldToMaturityRealeLordo() * 100));
        resultRow(page, "<TD>Yield to maturity reale(netto)</TD>",
                  threeDecimals(b.YieldToMaturityRealeNetto() * 100));
        const auto projected = b.IndiciStimati();
        resultRow(page, "<TD>Indici stimati</TD>",
                  projected ? u"dal "_qs + QString::fromStdString(monthText(projected->primo)) +
                                  u" al "_qs + QString::fromStdString(monthText(projected->ultimo))
                            : u"nessuno"_qs);
    }
    resultRow(page, "<TD>Time to maturity</TD>", threeDecimals(b.TimeToMaturity()));
    resultRow(page, "<TD>Durata finanziaria</TD>", threeDecimals(b.Duration()));
    resultRow(page, "<TD>Durata finanziaria modificata</TD>", threeDecimals(b.DurationM()));
    page << u"<BR><BR>"_qs << u"</TABLE>"_qs << u"</BODY>"_qs << u"</HTML>"_qs;

    return page.join(QStringLiteral("\r\n")).toStdString();
}

} // namespace renditor
