<?xml version="1.0" encoding="UTF-8"?>
<!-- A page with one row per calculated bond: its data, then its results, and
     above the table a chart of the yields to maturity against the time left.
     The batch writes numbers in the user's locale and passes its decimal
     separator in "separatore-decimale"; without it (another processor) the
     separator is the one the numbers of the document show, so that the whole
     page uses one. Rates and yields are fractions and are shown in percent. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-system="about:legacy-compat"/>

  <xsl:param name="separatore-decimale" select="''"/>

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
  <!-- What XPath reads as its ".": the comma of the file's convention and the
       page's separator, which is neither "," nor "." in some locales (the
       Arabic U+066B). -->
  <xsl:variable name="decimal-marks" select="concat(',', $separator)"/>

  <!-- The stamp duty is a column when a bond carries one. -->
  <xsl:variable name="bollo" select="boolean(/bonds/bond/ImpostaBollo)"/>
  <!-- A linked bond's index and base among the data, its coefficient and
       real yields among the results, when a bond is linked. Its other yields
       are the nominal ones, at the inflation the run assumed. -->
  <xsl:variable name="indicizzati" select="boolean(/bonds/bond/Indicizzazione)"/>

  <xsl:variable name="zeros" select="'000000000000000000000000000000'"/>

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
        <xsl:call-template name="chart"/>
        <xsl:apply-templates select="portafoglio"/>
        <table>
          <caption><xsl:value-of select="count(bond)"/> titoli calcolati</caption>
          <tr>
            <th>Titolo</th><th>Codice</th>
            <th>Data emissione</th><th>Prezzo emissione</th>
            <th>Tasso cedolare (%)</th><th>Cedole per anno</th>
            <th>Data operazione</th><th>Prezzo operazione</th><th>Valore nominale</th>
            <th>Data rimborso</th><th>Prezzo rimborso</th><th>Aliquota fiscale (%)</th>
            <xsl:if test="$bollo"><th>Imposta di bollo (% annuo)</th></xsl:if>
            <xsl:if test="$indicizzati"><th>Indicizzazione</th><th>Indice base</th></xsl:if>
            <th>Controvalore acquisto</th><th>Rateo lordo (%)</th>
            <th>Current yield (%)</th><th>Adjusted current yield (%)</th>
            <th>Yield to maturity lordo (%)</th><th>Yield to maturity netto (%)</th>
            <th>Yield to maturity netto Borsa (%)</th>
            <xsl:if test="$indicizzati">
              <th>Coefficiente di indicizzazione</th>
              <th>Yield to maturity reale lordo (%)</th><th>Yield to maturity reale netto (%)</th>
            </xsl:if>
            <th>Time to maturity (anni)</th><th>Duration (anni)</th><th>Modified duration</th>
            <th>Convessità</th>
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
              <td class="n">
                <xsl:choose>
                  <xsl:when test="AliquotaFiscale"><xsl:value-of select="AliquotaFiscale"/></xsl:when>
                  <xsl:otherwise><xsl:value-of select="concat('12', $separator, '5')"/></xsl:otherwise>
                </xsl:choose>
              </td>
              <xsl:if test="$bollo"><td class="n"><xsl:value-of select="ImpostaBollo"/></td></xsl:if>
              <xsl:if test="$indicizzati">
                <td class="d"><xsl:value-of select="Indicizzazione"/></td>
                <td class="n"><xsl:if test="IndiceBase"><xsl:call-template name="fixed"><xsl:with-param name="value" select="IndiceBase"/><xsl:with-param name="pattern" select="'0.00000'"/></xsl:call-template></xsl:if></td>
              </xsl:if>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="ControvaloreAcquisto"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="RateoCorrenteLordo"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="CurrentYield"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="CurrentAdjustedYield"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityLordo"/></xsl:call-template></td>
              <td class="n ytm"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityNetto"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityNettoBorsa"/></xsl:call-template></td>
              <xsl:if test="$indicizzati">
                <xsl:choose>
                  <xsl:when test="Indicizzazione">
                    <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="CoefficienteIndicizzazione"/><xsl:with-param name="pattern" select="'0.00000'"/></xsl:call-template></td>
                    <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityRealeLordo"/></xsl:call-template></td>
                    <td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityRealeNetto"/></xsl:call-template></td>
                  </xsl:when>
                  <xsl:otherwise><td/><td/><td/></xsl:otherwise>
                </xsl:choose>
              </xsl:if>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="TimeToMaturity"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="Duration"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="ModifiedDuration"/></xsl:call-template></td>
              <td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="Convessita"/></xsl:call-template></td>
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
    <xsl:call-template name="fixed">
      <xsl:with-param name="value" select="$value"/>
      <xsl:with-param name="scale" select="100"/>
    </xsl:call-template>
  </xsl:template>

  <!-- A number of the document, times `scale`, with the page's separator (in
       place of format-number's "."). The
       batch writes values below 0.0001 as 1,5E-05, which XPath cannot read. -->
  <xsl:template name="fixed">
    <xsl:param name="value"/>
    <xsl:param name="pattern" select="'0.0000'"/>
    <xsl:param name="scale" select="1"/>
    <xsl:variable name="text" select="translate(normalize-space($value), concat($decimal-marks, '+'), '..')"/>
    <xsl:choose>
      <xsl:when test="contains($text, 'E')">
        <xsl:variable name="power">
          <xsl:call-template name="power-of-ten">
            <xsl:with-param name="exponent" select="number(substring-after($text, 'E'))"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:value-of select="translate(format-number(number(substring-before($text, 'E')) * number($power) * $scale, $pattern), '.', $separator)"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="translate(format-number(number($text) * $scale, $pattern), '.', $separator)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- 10 to a whole exponent, as a decimal literal that number() reads exactly. -->
  <xsl:template name="power-of-ten">
    <xsl:param name="exponent"/>
    <xsl:choose>
      <xsl:when test="$exponent &gt;= 0"><xsl:value-of select="concat('1', substring($zeros, 1, $exponent))"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="concat('0.', substring($zeros, 1, -$exponent - 1), '1')"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- format-number's "." becomes the page's separator. -->
  <xsl:template name="localised">
    <xsl:param name="text"/>
    <xsl:value-of select="translate($text, '.', $separator)"/>
  </xsl:template>

  <!-- The chart: gross and net yield to maturity, in percent, against the
       time to maturity in years, for every bond with results and a maturity
       still ahead. A value written as 1,5E-05 is drawn at 0, a hair from
       where it belongs. -->
  <xsl:variable name="plotted"
                select="/bonds/bond[number(translate(TimeToMaturity, $decimal-marks, '..')) &gt; 0
                        and number(translate(substring-before(concat(YieldToMaturityLordo, 'E'), 'E'), $decimal-marks, '..'))
                            = number(translate(substring-before(concat(YieldToMaturityLordo, 'E'), 'E'), $decimal-marks, '..'))
                        and number(translate(substring-before(concat(YieldToMaturityNetto, 'E'), 'E'), $decimal-marks, '..'))
                            = number(translate(substring-before(concat(YieldToMaturityNetto, 'E'), 'E'), $decimal-marks, '..'))]"/>

  <!-- Plot area in pixels. -->
  <xsl:variable name="left" select="70"/>
  <xsl:variable name="top" select="40"/>
  <xsl:variable name="width" select="640"/>
  <xsl:variable name="height" select="280"/>

  <xsl:template name="chart">
    <xsl:choose>
      <xsl:when test="not($plotted)">
        <p>Nessun titolo con rendimenti e scadenza futura: il grafico dei rendimenti non è disegnato.</p>
      </xsl:when>
      <xsl:otherwise>
        <!-- Each as "lowest highest"; one sort a series, never a union of
             series, which costs libxml2 the square of their size. -->
        <xsl:variable name="times">
          <xsl:for-each select="$plotted/TimeToMaturity">
            <xsl:sort select="number(translate(., $decimal-marks, '..'))" data-type="number"/>
            <xsl:if test="position() = 1"><xsl:value-of select="number(translate(., $decimal-marks, '..'))"/></xsl:if>
            <xsl:if test="position() = last()"><xsl:value-of select="concat(' ', number(translate(., $decimal-marks, '..')))"/></xsl:if>
          </xsl:for-each>
        </xsl:variable>
        <xsl:variable name="grosses">
          <xsl:call-template name="yield-range"><xsl:with-param name="values" select="$plotted/YieldToMaturityLordo"/></xsl:call-template>
        </xsl:variable>
        <xsl:variable name="nets">
          <xsl:call-template name="yield-range"><xsl:with-param name="values" select="$plotted/YieldToMaturityNetto"/></xsl:call-template>
        </xsl:variable>
        <xsl:variable name="xmin" select="number(substring-before($times, ' '))"/>
        <xsl:variable name="xmax" select="number(substring-after($times, ' '))"/>
        <xsl:variable name="ymin">
          <xsl:choose>
            <xsl:when test="number(substring-before($grosses, ' ')) &lt; number(substring-before($nets, ' '))"><xsl:value-of select="substring-before($grosses, ' ')"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="substring-before($nets, ' ')"/></xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:variable name="ymax">
          <xsl:choose>
            <xsl:when test="number(substring-after($grosses, ' ')) &gt; number(substring-after($nets, ' '))"><xsl:value-of select="substring-after($grosses, ' ')"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="substring-after($nets, ' ')"/></xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:variable name="xstep">
          <xsl:call-template name="tick-step">
            <xsl:with-param name="low" select="number($xmin)"/>
            <xsl:with-param name="high" select="number($xmax)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="ystep">
          <xsl:call-template name="tick-step">
            <xsl:with-param name="low" select="number($ymin)"/>
            <xsl:with-param name="high" select="number($ymax)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="xfirst">
          <xsl:call-template name="first-tick">
            <xsl:with-param name="low" select="number($xmin)"/><xsl:with-param name="step" select="number($xstep)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="xlast">
          <xsl:call-template name="last-tick">
            <xsl:with-param name="high" select="number($xmax)"/><xsl:with-param name="step" select="number($xstep)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="yfirst">
          <xsl:call-template name="first-tick">
            <xsl:with-param name="low" select="number($ymin)"/><xsl:with-param name="step" select="number($ystep)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="ylast">
          <xsl:call-template name="last-tick">
            <xsl:with-param name="high" select="number($ymax)"/><xsl:with-param name="step" select="number($ystep)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="x0" select="number($xfirst) * number($xstep)"/>
        <xsl:variable name="x1" select="number($xlast) * number($xstep)"/>
        <xsl:variable name="y0" select="number($yfirst) * number($ystep)"/>
        <xsl:variable name="y1" select="number($ylast) * number($ystep)"/>
        <xsl:variable name="bottom" select="$top + $height"/>

        <svg xmlns="http://www.w3.org/2000/svg" class="grafico" width="{$left + $width + 150}" height="{$top + $height + 60}"
             viewBox="0 0 {$left + $width + 150} {$top + $height + 60}" role="img"
             font-family="Arial, Helvetica, sans-serif" font-size="12">
          <title>Yield to maturity lordo e netto secondo la time to maturity</title>
          <rect class="area" x="{$left}" y="{$top}" width="{$width}" height="{$height}" fill="#fbfcfe" stroke="#999"/>

          <g class="asse-y">
            <xsl:call-template name="ticks">
              <xsl:with-param name="index" select="number($yfirst)"/>
              <xsl:with-param name="last" select="number($ylast)"/>
              <xsl:with-param name="step" select="number($ystep)"/>
              <xsl:with-param name="vertical" select="true()"/>
              <xsl:with-param name="low" select="$y0"/>
              <xsl:with-param name="high" select="$y1"/>
            </xsl:call-template>
            <text x="16" y="{$top + $height div 2}" text-anchor="middle" transform="rotate(-90 16 {$top + $height div 2})">Yield to maturity (%)</text>
          </g>
          <g class="asse-x">
            <xsl:call-template name="ticks">
              <xsl:with-param name="index" select="number($xfirst)"/>
              <xsl:with-param name="last" select="number($xlast)"/>
              <xsl:with-param name="step" select="number($xstep)"/>
              <xsl:with-param name="vertical" select="false()"/>
              <xsl:with-param name="low" select="$x0"/>
              <xsl:with-param name="high" select="$x1"/>
            </xsl:call-template>
            <text x="{$left + $width div 2}" y="{$bottom + 42}" text-anchor="middle">Time to maturity (anni)</text>
          </g>
          <xsl:if test="$y0 &lt; 0 and $y1 &gt; 0">
            <line class="zero" x1="{$left}" x2="{$left + $width}" stroke="#555"
                  y1="{format-number($bottom - (0 - $y0) * $height div ($y1 - $y0), '0.0')}"
                  y2="{format-number($bottom - (0 - $y0) * $height div ($y1 - $y0), '0.0')}"/>
          </xsl:if>

          <!-- Each bond's place across and its tooltip, worked out once for both series. -->
          <xsl:variable name="marks-tree">
            <xsl:for-each select="$plotted">
              <xsl:variable name="x" select="$left + (number(translate(TimeToMaturity, $decimal-marks, '..')) - $x0) * $width div ($x1 - $x0)"/>
              <xsl:variable name="yl" select="$bottom - (100 * number(translate(substring-before(concat(YieldToMaturityLordo, 'E'), 'E'), $decimal-marks, '..')) * not(contains(YieldToMaturityLordo, 'E')) - $y0) * $height div ($y1 - $y0)"/>
              <xsl:variable name="yn" select="$bottom - (100 * number(translate(substring-before(concat(YieldToMaturityNetto, 'E'), 'E'), $decimal-marks, '..')) * not(contains(YieldToMaturityNetto, 'E')) - $y0) * $height div ($y1 - $y0)"/>
              <mark xmlns="" cx="{format-number($x, '0.0')}" cy="{format-number($yl, '0.0')}"
                    rx="{format-number($x - 3.5, '0.0')}" ry="{format-number($yn - 3.5, '0.0')}">
                <xsl:call-template name="tooltip"/>
              </mark>
            </xsl:for-each>
          </xsl:variable>
          <xsl:variable name="marks" select="exsl:node-set($marks-tree)/mark"/>
          <g class="lordo" fill="#1f5fa8">
            <xsl:for-each select="$marks">
              <circle cx="{@cx}" cy="{@cy}" r="4">
                <title><xsl:value-of select="."/></title>
              </circle>
            </xsl:for-each>
          </g>
          <g class="netto" fill="#d9730d">
            <xsl:for-each select="$marks">
              <rect x="{@rx}" y="{@ry}" width="7" height="7">
                <title><xsl:value-of select="."/></title>
              </rect>
            </xsl:for-each>
          </g>

          <g class="legenda">
            <circle cx="{$left + $width + 20}" cy="{$top + 10}" r="4" fill="#1f5fa8"/>
            <text x="{$left + $width + 30}" y="{$top + 14}">Lordo</text>
            <rect x="{$left + $width + 16.5}" y="{$top + 26.5}" width="7" height="7" fill="#d9730d"/>
            <text x="{$left + $width + 30}" y="{$top + 34}">Netto</text>
          </g>
        </svg>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The lowest and the highest of `values`, yields in percent, as "lowest highest". -->
  <xsl:template name="yield-range">
    <xsl:param name="values"/>
    <xsl:for-each select="$values">
      <xsl:sort select="number(translate(substring-before(concat(., 'E'), 'E'), $decimal-marks, '..')) * not(contains(., 'E'))" data-type="number"/>
      <xsl:if test="position() = 1"><xsl:value-of select="100 * number(translate(substring-before(concat(., 'E'), 'E'), $decimal-marks, '..')) * not(contains(., 'E'))"/></xsl:if>
      <xsl:if test="position() = last()"><xsl:value-of select="concat(' ', 100 * number(translate(substring-before(concat(., 'E'), 'E'), $decimal-marks, '..')) * not(contains(., 'E')))"/></xsl:if>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="tooltip">
    <xsl:value-of select="DescrizioneTitolo"/>
    <xsl:if test="normalize-space(CodiceTitolo) != ''">
      <xsl:value-of select="concat(' (', CodiceTitolo, ')')"/>
    </xsl:if>
    <xsl:text>: lordo </xsl:text>
    <xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityLordo"/></xsl:call-template>
    <xsl:text> %, netto </xsl:text>
    <xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityNetto"/></xsl:call-template>
    <xsl:text> %, scadenza tra </xsl:text>
    <xsl:call-template name="fixed"><xsl:with-param name="value" select="TimeToMaturity"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template>
    <xsl:text> anni</xsl:text>
  </xsl:template>

  <!-- A round step of 1, 2 or 5 times a power of ten giving about five
       intervals over the data; a single value gets a span around it. -->
  <xsl:template name="tick-step">
    <xsl:param name="low"/>
    <xsl:param name="high"/>
    <xsl:variable name="span">
      <xsl:choose>
        <xsl:when test="$high &gt; $low"><xsl:value-of select="$high - $low"/></xsl:when>
        <xsl:when test="$high != 0"><xsl:value-of select="2 * ($high * ($high &gt; 0) - $high * ($high &lt; 0))"/></xsl:when>
        <xsl:otherwise>2</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:call-template name="round-step">
      <xsl:with-param name="raw" select="number($span) div 5"/>
      <xsl:with-param name="exponent" select="0"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="round-step">
    <xsl:param name="raw"/>
    <xsl:param name="exponent"/>
    <xsl:variable name="power">
      <xsl:call-template name="power-of-ten"><xsl:with-param name="exponent" select="$exponent"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="p" select="number($power)"/>
    <xsl:choose>
      <xsl:when test="$raw &gt;= 10 * $p and $exponent &lt; 29">
        <xsl:call-template name="round-step"><xsl:with-param name="raw" select="$raw"/><xsl:with-param name="exponent" select="$exponent + 1"/></xsl:call-template>
      </xsl:when>
      <xsl:when test="$raw &lt; $p and $exponent &gt; -29">
        <xsl:call-template name="round-step"><xsl:with-param name="raw" select="$raw"/><xsl:with-param name="exponent" select="$exponent - 1"/></xsl:call-template>
      </xsl:when>
      <xsl:when test="$raw &lt;= $p"><xsl:value-of select="$power"/></xsl:when>
      <xsl:when test="$raw &lt;= 2 * $p"><xsl:value-of select="2 * $p"/></xsl:when>
      <xsl:when test="$raw &lt;= 5 * $p"><xsl:value-of select="5 * $p"/></xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="power-of-ten"><xsl:with-param name="exponent" select="$exponent + 1"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The ticks at the ends, as multiples of the step: the first below the
       lowest value and the last above the highest, each by a tenth of a step
       at least, so that no mark sits on the frame. -->
  <xsl:template name="first-tick">
    <xsl:param name="low"/>
    <xsl:param name="step"/>
    <xsl:variable name="n" select="floor($low div $step)"/>
    <xsl:choose>
      <xsl:when test="$low - $n * $step &lt; $step div 10"><xsl:value-of select="$n - 1"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$n"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="last-tick">
    <xsl:param name="high"/>
    <xsl:param name="step"/>
    <xsl:variable name="n" select="ceiling($high div $step)"/>
    <xsl:choose>
      <xsl:when test="$n * $step - $high &lt; $step div 10"><xsl:value-of select="$n + 1"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$n"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- One grid line and label per tick, from `index` to `last` times the step. -->
  <xsl:template name="ticks" xmlns="http://www.w3.org/2000/svg">
    <xsl:param name="index"/>
    <xsl:param name="last"/>
    <xsl:param name="step"/>
    <xsl:param name="vertical"/>
    <xsl:param name="low"/>
    <xsl:param name="high"/>
    <xsl:variable name="value" select="$index * $step"/>
    <xsl:variable name="pattern">
      <xsl:choose>
        <xsl:when test="$step &gt;= 1">0</xsl:when>
        <xsl:when test="$step &gt;= 0.1">0.0</xsl:when>
        <xsl:when test="$step &gt;= 0.01">0.00</xsl:when>
        <xsl:otherwise>0.000</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="label">
      <xsl:call-template name="localised">
        <!-- "+ 0" turns a negative zero into zero, which format-number would sign. -->
        <xsl:with-param name="text" select="format-number($value + 0, $pattern)"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$vertical">
        <xsl:variable name="y" select="format-number($top + $height - ($value - $low) * $height div ($high - $low), '0.0')"/>
        <line x1="{$left}" x2="{$left + $width}" y1="{$y}" y2="{$y}" stroke="#e3e7ee"/>
        <text class="tacca" x="{$left - 6}" y="{$y + 4}" text-anchor="end"><xsl:value-of select="$label"/></text>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="x" select="format-number($left + ($value - $low) * $width div ($high - $low), '0.0')"/>
        <line x1="{$x}" x2="{$x}" y1="{$top}" y2="{$top + $height}" stroke="#e3e7ee"/>
        <text class="tacca" x="{$x}" y="{$top + $height + 18}" text-anchor="middle"><xsl:value-of select="$label"/></text>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:if test="$index &lt; $last">
      <xsl:call-template name="ticks">
        <xsl:with-param name="index" select="$index + 1"/>
        <xsl:with-param name="last" select="$last"/>
        <xsl:with-param name="step" select="$step"/>
        <xsl:with-param name="vertical" select="$vertical"/>
        <xsl:with-param name="low" select="$low"/>
        <xsl:with-param name="high" select="$high"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- The whole file as one holding, when the batch added it: its figures,
       then a bar chart of the receipts a year, gross and net. -->
  <xsl:template match="portafoglio">
    <xsl:call-template name="receipts-chart"/>
    <div style="margin: 0.5em 0 1.5em 0">
    <table class="portafoglio">
      <caption>Portafoglio: tutti i titoli calcolati insieme</caption>
      <tr><th>Titoli</th><td class="n"><xsl:value-of select="Titoli"/></td></tr>
      <tr><th>Valore nominale</th><td class="n"><xsl:value-of select="ValoreNominale"/></td></tr>
      <tr><th>Controvalore acquisto</th><td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="ControvaloreAcquisto"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template></td></tr>
      <tr><th>Yield to maturity lordo (%)</th><td class="n"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityLordo"/></xsl:call-template></td></tr>
      <tr><th>Yield to maturity netto (%)</th><td class="n ytm"><xsl:call-template name="percent"><xsl:with-param name="value" select="YieldToMaturityNetto"/></xsl:call-template></td></tr>
      <tr><th>Duration (anni)</th><td class="n"><xsl:call-template name="fixed"><xsl:with-param name="value" select="Duration"/></xsl:call-template></td></tr>
    </table>
    </div>
  </xsl:template>

  <!-- An amount of the document as a number; one in the exponent form (from
       1E+15) counts as 0, as no receipt of a real holding comes near. -->
  <xsl:template name="amount">
    <xsl:param name="value"/>
    <xsl:value-of select="number(translate($value, $decimal-marks, '..')) * not(contains($value, 'E'))"/>
  </xsl:template>

  <xsl:template name="receipts-chart">
    <xsl:variable name="years" select="flussi/anno"/>
    <xsl:choose>
      <xsl:when test="not($years)">
        <p>Nessun incasso futuro: il grafico degli incassi non è disegnato.</p>
      </xsl:when>
      <xsl:otherwise>
        <!-- The lowest and highest of both series, 0 included: bars stand on 0. -->
        <xsl:variable name="range">
          <xsl:for-each select="$years/IncassiLordi | $years/IncassiNetti">
            <xsl:sort select="number(translate(., $decimal-marks, '..')) * not(contains(., 'E'))" data-type="number"/>
            <xsl:if test="position() = 1"><xsl:value-of select="number(translate(., $decimal-marks, '..')) * not(contains(., 'E'))"/></xsl:if>
            <xsl:if test="position() = last()"><xsl:value-of select="concat(' ', number(translate(., $decimal-marks, '..')) * not(contains(., 'E')))"/></xsl:if>
          </xsl:for-each>
        </xsl:variable>
        <xsl:variable name="low-data" select="number(substring-before($range, ' '))"/>
        <xsl:variable name="high-data" select="number(substring-after($range, ' '))"/>
        <xsl:variable name="low" select="$low-data * ($low-data &lt; 0)"/>
        <xsl:variable name="high" select="$high-data * ($high-data &gt; 0)"/>
        <xsl:variable name="step">
          <xsl:call-template name="tick-step">
            <xsl:with-param name="low" select="$low"/>
            <xsl:with-param name="high" select="$high"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:variable name="first">
          <xsl:choose>
            <xsl:when test="$low = 0">0</xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="first-tick"><xsl:with-param name="low" select="$low"/><xsl:with-param name="step" select="number($step)"/></xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:variable name="last">
          <xsl:call-template name="last-tick"><xsl:with-param name="high" select="$high"/><xsl:with-param name="step" select="number($step)"/></xsl:call-template>
        </xsl:variable>
        <xsl:variable name="y0" select="number($first) * number($step)"/>
        <xsl:variable name="y1" select="number($last) * number($step)"/>
        <xsl:variable name="bottom" select="$top + $height"/>
        <xsl:variable name="zero" select="$bottom - (0 - $y0) * $height div ($y1 - $y0)"/>
        <xsl:variable name="count" select="count($years)"/>
        <xsl:variable name="slot" select="$width div $count"/>
        <xsl:variable name="bar" select="$slot * 0.4"/>
        <!-- A label every so many years, so that they do not overlap. -->
        <xsl:variable name="every" select="ceiling($count div 16)"/>

        <svg xmlns="http://www.w3.org/2000/svg" class="incassi" width="{$left + $width + 150}" height="{$top + $height + 60}"
             viewBox="0 0 {$left + $width + 150} {$top + $height + 60}" role="img"
             font-family="Arial, Helvetica, sans-serif" font-size="12">
          <title>Incassi lordi e netti del portafoglio per anno</title>
          <rect class="area" x="{$left}" y="{$top}" width="{$width}" height="{$height}" fill="#fbfcfe" stroke="#999"/>
          <g class="asse-y">
            <xsl:call-template name="ticks">
              <xsl:with-param name="index" select="number($first)"/>
              <xsl:with-param name="last" select="number($last)"/>
              <xsl:with-param name="step" select="number($step)"/>
              <xsl:with-param name="vertical" select="true()"/>
              <xsl:with-param name="low" select="$y0"/>
              <xsl:with-param name="high" select="$y1"/>
            </xsl:call-template>
            <text x="16" y="{$top + $height div 2}" text-anchor="middle" transform="rotate(-90 16 {$top + $height div 2})">Incassi</text>
          </g>
          <g class="asse-x">
            <xsl:for-each select="$years">
              <xsl:if test="(position() - 1) mod $every = 0">
                <text class="tacca" x="{format-number($left + (position() - 0.5) * $slot, '0.0')}" y="{$bottom + 18}" text-anchor="middle"><xsl:value-of select="Anno"/></text>
              </xsl:if>
            </xsl:for-each>
            <text x="{$left + $width div 2}" y="{$bottom + 42}" text-anchor="middle">Anno</text>
          </g>
          <xsl:for-each select="$years">
            <xsl:variable name="gross"><xsl:call-template name="amount"><xsl:with-param name="value" select="IncassiLordi"/></xsl:call-template></xsl:variable>
            <xsl:variable name="net"><xsl:call-template name="amount"><xsl:with-param name="value" select="IncassiNetti"/></xsl:call-template></xsl:variable>
            <xsl:variable name="yg" select="$bottom - (number($gross) - $y0) * $height div ($y1 - $y0)"/>
            <xsl:variable name="yn" select="$bottom - (number($net) - $y0) * $height div ($y1 - $y0)"/>
            <xsl:variable name="x" select="$left + (position() - 1) * $slot + $slot * 0.1"/>
            <xsl:variable name="tooltip">
              <xsl:value-of select="concat(Anno, ': lordi ')"/>
              <xsl:call-template name="fixed"><xsl:with-param name="value" select="IncassiLordi"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template>
              <xsl:text>, netti </xsl:text>
              <xsl:call-template name="fixed"><xsl:with-param name="value" select="IncassiNetti"/><xsl:with-param name="pattern" select="'0.00'"/></xsl:call-template>
            </xsl:variable>
            <g class="anno">
              <rect class="lordo" fill="#1f5fa8" x="{format-number($x, '0.0')}" width="{format-number($bar, '0.0')}"
                    y="{format-number($yg * ($yg &lt; $zero) + $zero * not($yg &lt; $zero), '0.0')}"
                    height="{format-number(($zero - $yg) * ($yg &lt; $zero) + ($yg - $zero) * not($yg &lt; $zero), '0.0')}">
                <title><xsl:value-of select="$tooltip"/></title>
              </rect>
              <rect class="netto" fill="#d9730d" x="{format-number($x + $bar, '0.0')}" width="{format-number($bar, '0.0')}"
                    y="{format-number($yn * ($yn &lt; $zero) + $zero * not($yn &lt; $zero), '0.0')}"
                    height="{format-number(($zero - $yn) * ($yn &lt; $zero) + ($yn - $zero) * not($yn &lt; $zero), '0.0')}">
                <title><xsl:value-of select="$tooltip"/></title>
              </rect>
            </g>
          </xsl:for-each>
          <line class="zero" x1="{$left}" x2="{$left + $width}" y1="{format-number($zero, '0.0')}" y2="{format-number($zero, '0.0')}" stroke="#555"/>
          <g class="legenda">
            <rect x="{$left + $width + 16}" y="{$top + 4}" width="10" height="10" fill="#1f5fa8"/>
            <text x="{$left + $width + 32}" y="{$top + 14}">Lordi</text>
            <rect x="{$left + $width + 16}" y="{$top + 24}" width="10" height="10" fill="#d9730d"/>
            <text x="{$left + $width + 32}" y="{$top + 34}">Netti</text>
          </g>
        </svg>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
