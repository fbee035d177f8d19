<?xml version="1.0" encoding="UTF-8"?>
<!-- One line per bond, ";" between fields, values as the batch wrote them.
     Texts are quoted, with inner quotes doubled, so spreadsheets read them whole;
     a text that a spreadsheet would take for a formula gets an apostrophe first.
     The withholding-tax rate is the last column, 12.5 % when the batch wrote none,
     with the decimal separator the batch passes in "separatore-decimale" or,
     without it, the one the numbers of the document show. When a bond is
     linked to inflation, its index, base index, coefficient and real yields
     are five columns after it; when a bond carries a stamp duty, the duty is
     the last column. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:param name="separatore-decimale" select="''"/>

  <xsl:variable name="crlf" select="'&#13;&#10;'"/>

  <!-- Under either locale a number holds one kind of separator at most, so
       the first number holding one decides; descriptions may hold commas of
       their own and are not looked at. -->
  <xsl:variable name="number-names"
                select="'|PrezzoEmissione|TassoCedolare|PrezzoOperazione|Valorenominale|PrezzoRimborso|ControvaloreAcquisto|RateoCorrenteLordo|CurrentYield|CurrentAdjustedYield|YieldToMaturityLordo|YieldToMaturityNetto|TimeToMaturity|Duration|ModifiedDuration|YieldToMaturityNettoBorsa|Convessita|RendimentoSemplice|AliquotaFiscale|IndiceBase|CoefficienteIndicizzazione|YieldToMaturityRealeLordo|YieldToMaturityRealeNetto|ImpostaBollo|'"/>
  <xsl:variable name="chosen-separator">
    <xsl:choose>
      <xsl:when test="$separatore-decimale != ''"><xsl:value-of select="$separatore-decimale"/></xsl:when>
      <xsl:when test="contains((/bonds/bond/*[contains(., ',') or contains(., '.')]
                                [contains($number-names, concat('|', local-name(), '|'))])[1], '.')">.</xsl:when>
      <xsl:otherwise>,</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="separator" select="string($chosen-separator)"/>

  <xsl:variable name="bollo" select="boolean(/bonds/bond/ImpostaBollo)"/>
  <xsl:variable name="indicizzati" select="boolean(/bonds/bond/Indicizzazione)"/>

  <xsl:template match="/bonds">
    <xsl:text>DescrizioneTitolo;CodiceTitolo;DataEmissione;PrezzoEmissione;TassoCedolare;PeriodicitaCedola;DataOperazione;PrezzoOperazione;Valorenominale;DataRimborso;PrezzoRimborso;ControvaloreAcquisto;RateoCorrenteLordo;CurrentYield;CurrentAdjustedYield;YieldToMaturityLordo;YieldToMaturityNetto;YieldToMaturityNettoBorsa;TimeToMaturity;Duration;ModifiedDuration;Convessita;ErroreRicercaDati;AliquotaFiscale</xsl:text>
    <xsl:if test="$indicizzati"><xsl:text>;Indicizzazione;IndiceBase;CoefficienteIndicizzazione;YieldToMaturityRealeLordo;YieldToMaturityRealeNetto</xsl:text></xsl:if>
    <xsl:if test="$bollo"><xsl:text>;ImpostaBollo</xsl:text></xsl:if>
    <xsl:for-each select="bond">
      <!-- Each record ends where the next begins: the batch ends the file
           with one line end of its own, so the last is no empty record. -->
      <xsl:value-of select="$crlf"/>
      <xsl:call-template name="quoted"><xsl:with-param name="text" select="DescrizioneTitolo"/></xsl:call-template>
      <xsl:text>;</xsl:text>
      <xsl:call-template name="quoted"><xsl:with-param name="text" select="CodiceTitolo"/></xsl:call-template>
      <xsl:for-each select="DataEmissione | PrezzoEmissione | TassoCedolare | PeriodicitaCedola
                            | DataOperazione | PrezzoOperazione | Valorenominale | DataRimborso
                            | PrezzoRimborso | ControvaloreAcquisto | RateoCorrenteLordo
                            | CurrentYield | CurrentAdjustedYield | YieldToMaturityLordo
                            | YieldToMaturityNetto">
        <xsl:text>;</xsl:text>
        <xsl:value-of select="."/>
      </xsl:for-each>
      <!-- The exchange's net yield beside the investor's, the convexity
           beside the durations. -->
      <xsl:text>;</xsl:text>
      <xsl:value-of select="YieldToMaturityNettoBorsa"/>
      <xsl:for-each select="TimeToMaturity | Duration | ModifiedDuration">
        <xsl:text>;</xsl:text>
        <xsl:value-of select="."/>
      </xsl:for-each>
      <xsl:text>;</xsl:text>
      <xsl:value-of select="Convessita"/>
      <xsl:text>;</xsl:text>
      <xsl:if test="ErroreRicercaDati">
        <xsl:call-template name="quoted"><xsl:with-param name="text" select="ErroreRicercaDati"/></xsl:call-template>
      </xsl:if>
      <xsl:text>;</xsl:text>
      <xsl:choose>
        <xsl:when test="AliquotaFiscale"><xsl:value-of select="AliquotaFiscale"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="concat('12', $separator, '5')"/></xsl:otherwise>
      </xsl:choose>
      <xsl:if test="$indicizzati">
        <xsl:text>;</xsl:text>
        <xsl:if test="Indicizzazione">
          <xsl:call-template name="quoted"><xsl:with-param name="text" select="Indicizzazione"/></xsl:call-template>
        </xsl:if>
        <!-- Column by column: a FOI bond has no base, an unlinked one none of them. -->
        <xsl:text>;</xsl:text>
        <xsl:value-of select="IndiceBase"/>
        <xsl:text>;</xsl:text>
        <xsl:value-of select="CoefficienteIndicizzazione"/>
        <xsl:text>;</xsl:text>
        <xsl:value-of select="YieldToMaturityRealeLordo"/>
        <xsl:text>;</xsl:text>
        <xsl:value-of select="YieldToMaturityRealeNetto"/>
      </xsl:if>
      <xsl:if test="$bollo">
        <xsl:text>;</xsl:text>
        <xsl:value-of select="ImpostaBollo"/>
      </xsl:if>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="quoted">
    <xsl:param name="text"/>
    <xsl:text>"</xsl:text>
    <xsl:if test="contains('=+-@&#9;&#13;', substring($text, 1, 1)) and string-length($text) &gt; 0">
      <xsl:text>'</xsl:text>
    </xsl:if>
    <xsl:call-template name="double-quotes"><xsl:with-param name="text" select="$text"/></xsl:call-template>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <!-- Halves the text until each part holds no quote or is one: the recursion
       is as deep as the logarithm of the length, so no text is too long. -->
  <xsl:template name="double-quotes">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="not(contains($text, '&quot;'))"><xsl:value-of select="$text"/></xsl:when>
      <xsl:when test="string-length($text) = 1"><xsl:text>""</xsl:text></xsl:when>
      <xsl:otherwise>
        <xsl:variable name="half" select="floor(string-length($text) div 2)"/>
        <xsl:call-template name="double-quotes">
          <xsl:with-param name="text" select="substring($text, 1, $half)"/>
        </xsl:call-template>
        <xsl:call-template name="double-quotes">
          <xsl:with-param name="text" select="substring($text, $half + 1)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
