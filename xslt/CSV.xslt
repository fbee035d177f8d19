<?xml version="1.0" encoding="UTF-8"?>
<!-- One line per bond, ";" between fields, values as the batch wrote them.
     Texts are quoted, with inner quotes doubled, so spreadsheets read them whole. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:variable name="crlf" select="'&#13;&#10;'"/>

  <xsl:template match="/bonds">
    <xsl:text>DescrizioneTitolo;CodiceTitolo;DataEmissione;PrezzoEmissione;TassoCedolare;PeriodicitaCedola;DataOperazione;PrezzoOperazione;Valorenominale;DataRimborso;PrezzoRimborso;ControvaloreAcquisto;RateoCorrenteLordo;CurrentYield;CurrentAdjustedYield;YieldToMaturityLordo;YieldToMaturityNetto;TimeToMaturity;Duration;ModifiedDuration;ErroreRicercaDati</xsl:text>
    <xsl:value-of select="$crlf"/>
    <xsl:for-each select="bond">
      <xsl:call-template name="quoted"><xsl:with-param name="text" select="DescrizioneTitolo"/></xsl:call-template>
      <xsl:text>;</xsl:text>
      <xsl:call-template name="quoted"><xsl:with-param name="text" select="CodiceTitolo"/></xsl:call-template>
      <xsl:for-each select="DataEmissione | PrezzoEmissione | TassoCedolare | PeriodicitaCedola
                            | DataOperazione | PrezzoOperazione | Valorenominale | DataRimborso
                            | PrezzoRimborso | ControvaloreAcquisto | RateoCorrenteLordo
                            | CurrentYield | CurrentAdjustedYield | YieldToMaturityLordo
                            | YieldToMaturityNetto | TimeToMaturity | Duration | ModifiedDuration">
        <xsl:text>;</xsl:text>
        <xsl:value-of select="."/>
      </xsl:for-each>
      <xsl:text>;</xsl:text>
      <xsl:if test="ErroreRicercaDati">
        <xsl:call-template name="quoted"><xsl:with-param name="text" select="ErroreRicercaDati"/></xsl:call-template>
      </xsl:if>
      <xsl:value-of select="$crlf"/>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="quoted">
    <xsl:param name="text"/>
    <xsl:text>"</xsl:text>
    <xsl:call-template name="double-quotes"><xsl:with-param name="text" select="$text"/></xsl:call-template>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <xsl:template name="double-quotes">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '&quot;')">
        <xsl:value-of select="substring-before($text, '&quot;')"/>
        <xsl:text>""</xsl:text>
        <xsl:call-template name="double-quotes">
          <xsl:with-param name="text" select="substring-after($text, '&quot;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
