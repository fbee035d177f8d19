<?xml version="1.0" encoding="UTF-8"?>
<!-- A page with one row per calculated bond: its data, then its results.
     The batch writes numbers in the user's locale, so a "," in a value is its
     decimal separator; rates and yields are fractions and are shown in percent. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-system="about:legacy-compat"/>

  <xsl:template match="/bonds">
    <html lang="it">
      <head>
        <title>Renditor - rendimenti dei titoli</title>
        <style>
          body { font-family: Arial, Helvetica, sans-serif; font-size: 13px; margin: 1.5em; }
          h1 { font-size: 18px; }
          table { border-collapse: collapse; }
          th, td { border: 1px solid #999; padding: 3px 6px; }
          th { background: #e8eef7; font-weight: bold; }
          td.n { text-align: right; white-space: nowrap; }
          td.d { text-align: center; white-space: nowrap; }
          td.ytm { font-weight: bold; }
          .errore { color: #b00000; }
          caption { text-align: left; padding-bottom: 6px; }
        </style>
      </head>
      <body>
        <h1>Rendimenti e durate dei titoli</h1>
        <table>
          <caption><xsl:value-of select="count(bond)"/> titoli calcolati</caption>
          <tr>
            <th>Titolo</th><th>Codice</th>
            <th>Data emissione</th><th>Prezzo emissione</th>
            <th>Tasso cedolare (%)</th><th>Cedole per anno</th>
            <th>Data operazione</th><th>Prezzo operazione</th><th>Valore nominale</th>
            <th>Data rimborso</th><th>Prezzo rimborso</th>
            <th>Controvalore acquisto</th><th>Rateo lordo (%)</th>
            <th>Current yield (%)</th><th>Adjusted current yield (%)</th>
            <th>Yield to maturity lordo (%)</th><th>Yield to maturity netto (%)</th>
            <th>Time to maturity (anni)</th><th>Duration (anni)</th><th>Modified duration</th>
            <th>Note</th>
          </tr>
          <xsl:for-each select="bond">
            <tr>
              <td><xsl:value-of select="DescrizioneTitolo"/></td>
              <td><xsl:value-of select="CodiceTitolo"/></td>
              <td class="d"><xsl:value-of select="DataEmissione"/></td>
              <td class="n"><xsl:value-of select="PrezzoEmissione"/></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="TassoCedolare"/></xsl:call-template></td>
              <td class="n"><xsl:value-of select="PeriodicitaCedola"/></td>
              <td class="d"><xsl:value-of select="DataOperazione"/></td>
              <td class="n"><xsl:value-of select="PrezzoOperazione"/></td>
              <td class="n"><xsl:value-of select="Valorenominale"/></td>
              <td class="d"><xsl:value-of select="DataRimborso"/></td>
              <td class="n"><xsl:value-of select="PrezzoRimborso"/></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="ControvaloreAcquisto"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="RateoCorrenteLordo"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="CurrentYield"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="CurrentAdjustedYield"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityLordo"/></xsl:call-template></td>
              <td class="n ytm"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityNetto"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="TimeToMaturity"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="Duration"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="ModifiedDuration"/></xsl:call-template></td>
              <td class="errore"><xsl:value-of select="ErroreRicercaDati"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>

  <!-- A fraction shown in percent, four decimals. -->
  <xsl:template name="percent">
    <xsl:param name="value"/>
    <xsl:call-template name="localised">
      <xsl:with-param name="original" select="$value"/>
      <xsl:with-param name="text" select="format-number(number(translate($value, ',', '.')) * 100, '0.0000')"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="fixed">
    <xsl:param name="value"/>
    <xsl:param name="pattern" select="'0.0000'"/>
    <xsl:call-template name="localised">
      <xsl:with-param name="original" select="$value"/>
      <xsl:with-param name="text" select="format-number(number(translate($value, ',', '.')), $pattern)"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Back to the decimal separator the batch used. -->
  <xsl:template name="localised">
    <xsl:param name="original"/>
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($original, ',')"><xsl:value-of select="translate($text, '.', ',')"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
