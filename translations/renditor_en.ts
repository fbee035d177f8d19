<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>WidgetToolkit</name>
    <message>
        <source>&amp;Sì</source>
        <translation type="vanished">&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="vanished">&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="vanished">OK</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation type="vanished">Cancel</translation>
    </message>
</context>
<context>
    <name>look</name>
    <message>
        <source>Sono stati rilevati %1 errori in fase di validazione degli input</source>
        <translation type="vanished">%1 errors were found while checking the inputs</translation>
    </message>
    <message>
        <source>Sono stati rilevati %1 errori in fase di validazione dei dati</source>
        <translation type="vanished">%1 errors were found while checking the data</translation>
    </message>
    <message>
        <source>Gli errori sono i seguenti: </source>
        <translation type="vanished">The errors are the following: </translation>
    </message>
</context>
<context>
    <name>renditor::frmAbout</name>
    <message>
        <source>Per segnalazione di anomalie e/o suggerimenti vi prego di contattarmi alla seguente e-mail</source>
        <translation type="vanished">To report problems or make suggestions, please write to the following e-mail address</translation>
    </message>
    <message>
        <source>Assistenza:</source>
        <translation type="vanished">Support:</translation>
    </message>
    <message>
        <source>Grazie a chi ha contribuito con idee e con la conversione dei risultati tramite fogli di stile XSLT.</source>
        <translation type="vanished">Thanks to those who contributed ideas and the conversion of the results through XSLT stylesheets.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="vanished">OK</translation>
    </message>
    <message>
        <source>Scrive all&apos;assistenza</source>
        <translation type="vanished">Writes to support</translation>
    </message>
    <message>
        <source>Apre la pagina del programma</source>
        <translation type="vanished">Opens the program&apos;s home page</translation>
    </message>
    <message>
        <source>Informazioni su %1</source>
        <translation type="vanished">About %1</translation>
    </message>
    <message>
        <source>Versione %1.%2.%3</source>
        <translation type="vanished">Version %1.%2.%3</translation>
    </message>
    <message>
        <source>Il presente programma calcola rendimenti e durate di titoli obbligazionari a tasso fisso</source>
        <translation type="vanished">This program calculates the yields and durations of fixed-rate bonds</translation>
    </message>
</context>
<context>
    <name>renditor::frmCommissioni</name>
    <message>
        <source>Calcolo commissione...</source>
        <translation type="vanished">Commission calculation...</translation>
    </message>
    <message>
        <source>Commissioni</source>
        <translation type="vanished">Commissions</translation>
    </message>
    <message>
        <source>Scenario</source>
        <translation type="vanished">Scenario</translation>
    </message>
    <message>
        <source>&amp;Elimina</source>
        <translation type="vanished">&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Salva</source>
        <translation type="vanished">&amp;Save</translation>
    </message>
    <message>
        <source>Commissioni di negoziazione(%)</source>
        <translation type="vanished">Trading commission(%)</translation>
    </message>
    <message>
        <source>Minimo(in divisa)</source>
        <translation type="vanished">Minimum(in currency)</translation>
    </message>
    <message>
        <source>Massimo(in divisa)</source>
        <translation type="vanished">Maximum(in currency)</translation>
    </message>
    <message>
        <source>Operazione</source>
        <translation type="vanished">Trade</translation>
    </message>
    <message>
        <source>Nominale</source>
        <translation type="vanished">Nominal</translation>
    </message>
    <message>
        <source>Prezzo operazione</source>
        <translation type="vanished">Trade price</translation>
    </message>
    <message>
        <source>Commissioni calcolate</source>
        <translation type="vanished">Calculated commission</translation>
    </message>
    <message>
        <source>Calcola</source>
        <translation type="vanished">Calculate</translation>
    </message>
    <message>
        <source>Conferma</source>
        <translation type="vanished">Confirm</translation>
    </message>
    <message>
        <source>Percentuale commissione non valorizzata</source>
        <translation type="vanished">Commission percentage not given</translation>
    </message>
    <message>
        <source>Percentuale commissione non valida</source>
        <translation type="vanished">Commission percentage not valid</translation>
    </message>
    <message>
        <source>Commissione minima non valorizzata</source>
        <translation type="vanished">Minimum commission not given</translation>
    </message>
    <message>
        <source>Commissione minima non valida</source>
        <translation type="vanished">Minimum commission not valid</translation>
    </message>
    <message>
        <source>Commissione massima non valorizzata</source>
        <translation type="vanished">Maximum commission not given</translation>
    </message>
    <message>
        <source>Commissione massima non valida</source>
        <translation type="vanished">Maximum commission not valid</translation>
    </message>
    <message>
        <source>Commissione mimina maggiore della commissione massima</source>
        <translation type="vanished">Minimum commission greater than the maximum commission</translation>
    </message>
    <message>
        <source>Commissione non valida</source>
        <translation type="vanished">Commission not valid</translation>
    </message>
    <message>
        <source>Seleziona il nome da assegnare a questo scenario</source>
        <translation type="vanished">Choose the name to give this scenario</translation>
    </message>
    <message>
        <source>Attenzione il nome scelto non è univoco.</source>
        <translation type="vanished">Warning: the chosen name is not unique.</translation>
    </message>
    <message>
        <source>Si è richiesta la cancellazione dello scenario %1.<byte value="xd"/>
Si vuole procedere?</source>
        <translation type="vanished">You asked to delete the scenario %1.<byte value="xd"/>
Do you want to proceed?</translation>
    </message>
    <message>
        <source>Impossibile salvare gli scenari nel file %1: %2</source>
        <translation type="vanished">Cannot save the scenarios in the file %1: %2</translation>
    </message>
</context>
<context>
    <name>renditor::frmMain</name>
    <message>
        <source>Dati obbligazione</source>
        <translation type="vanished">Bond data</translation>
    </message>
    <message>
        <source>Dati Emissione</source>
        <translation type="vanished">Issue data</translation>
    </message>
    <message>
        <source>Data emissione</source>
        <translation type="vanished">Issue date</translation>
    </message>
    <message>
        <source>Prezzo emissione</source>
        <translation type="vanished">Issue price</translation>
    </message>
    <message>
        <source>Tasso cedolare(%)</source>
        <translation type="vanished">Coupon rate(%)</translation>
    </message>
    <message>
        <source>Periodicità cedola</source>
        <translation type="vanished">Coupon frequency</translation>
    </message>
    <message>
        <source>Dati operazione</source>
        <translation type="vanished">Trade data</translation>
    </message>
    <message>
        <source>Data operazione</source>
        <translation type="vanished">Trade date</translation>
    </message>
    <message>
        <source>Valore Nominale</source>
        <translation type="vanished">Nominal value</translation>
    </message>
    <message>
        <source>Prezzo operazione</source>
        <translation type="vanished">Trade price</translation>
    </message>
    <message>
        <source>Commissioni</source>
        <translation type="vanished">Commissions</translation>
    </message>
    <message>
        <source>Apre il calcolo della commissione</source>
        <translation type="vanished">Opens the commission calculation</translation>
    </message>
    <message>
        <source>Data Ultima Cedola staccata</source>
        <translation type="vanished">Last coupon date</translation>
    </message>
    <message>
        <source>Dati rimborso</source>
        <translation type="vanished">Redemption data</translation>
    </message>
    <message>
        <source>Data rimborso</source>
        <translation type="vanished">Redemption date</translation>
    </message>
    <message>
        <source>Prezzo rimborso</source>
        <translation type="vanished">Redemption price</translation>
    </message>
    <message>
        <source>Dati calcolati</source>
        <translation type="vanished">Calculated data</translation>
    </message>
    <message>
        <source>Rateo lordo corrente(%)</source>
        <translation type="vanished">Gross accrued coupon(%)</translation>
    </message>
    <message>
        <source>Controvalore operazione di acquisto(in divisa)</source>
        <translation type="vanished">Purchase consideration(in currency)</translation>
    </message>
    <message>
        <source>Rendimenti</source>
        <translation type="vanished">Yields</translation>
    </message>
    <message>
        <source>Current yield(lordo)</source>
        <translation type="vanished">Current yield(gross)</translation>
    </message>
    <message>
        <source>Adjusted current yield(lordo)</source>
        <translation type="vanished">Adjusted current yield(gross)</translation>
    </message>
    <message>
        <source>Yield to maturity(lordo)</source>
        <translation type="vanished">Yield to maturity(gross)</translation>
    </message>
    <message>
        <source>Yield to maturity(netto)</source>
        <translation type="vanished">Yield to maturity(net)</translation>
    </message>
    <message>
        <source>Durate</source>
        <translation type="vanished">Durations</translation>
    </message>
    <message>
        <source>Time to maturity(in anni)</source>
        <translation type="vanished">Time to maturity(in years)</translation>
    </message>
    <message>
        <source>Macaulay Duration(in anni)</source>
        <translation type="vanished">Macaulay duration(in years)</translation>
    </message>
    <message>
        <source>Modified duration(in anni)</source>
        <translation type="vanished">Modified duration(in years)</translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="vanished">Report</translation>
    </message>
    <message>
        <source>Genera report in HTML</source>
        <translation type="vanished">Write an HTML report</translation>
    </message>
    <message>
        <source>Informazioni su..</source>
        <translation type="vanished">About..</translation>
    </message>
    <message>
        <source>&amp;Calcola</source>
        <translation type="vanished">&amp;Calculate</translation>
    </message>
    <message>
        <source>percentuale</source>
        <translation type="vanished">percent</translation>
    </message>
    <message>
        <source>in divisa</source>
        <translation type="vanished">in currency</translation>
    </message>
    <message>
        <source>in anni</source>
        <translation type="vanished">in years</translation>
    </message>
    <message>
        <source>1 - Annuale</source>
        <translation type="vanished">1 - Annual</translation>
    </message>
    <message>
        <source>2 - Semestrale</source>
        <translation type="vanished">2 - Semi-annual</translation>
    </message>
    <message>
        <source>4 - Trimestrale</source>
        <translation type="vanished">4 - Quarterly</translation>
    </message>
    <message>
        <source>Calcolo non eseguibile: %1</source>
        <translation type="vanished">The calculation cannot be made: %1</translation>
    </message>
    <message>
        <source>Prezzo emissione non valorizzato</source>
        <translation type="vanished">Issue price not given</translation>
    </message>
    <message>
        <source>Data emissione non corretta</source>
        <translation type="vanished">Issue date not correct</translation>
    </message>
    <message>
        <source>Data emissione non valorizzata</source>
        <translation type="vanished">Issue date not given</translation>
    </message>
    <message>
        <source> Prezzo emissione non corretto</source>
        <translation type="vanished"> Issue price not correct</translation>
    </message>
    <message>
        <source>Tasso cedolare non valorizzato</source>
        <translation type="vanished">Coupon rate not given</translation>
    </message>
    <message>
        <source>Tasso cedolare non valido</source>
        <translation type="vanished">Coupon rate not valid</translation>
    </message>
    <message>
        <source>Periodicita&apos; cedola non valorizzata</source>
        <translation type="vanished">Coupon frequency not given</translation>
    </message>
    <message>
        <source>Periodicita&apos; cedola non corretta</source>
        <translation type="vanished">Coupon frequency not correct</translation>
    </message>
    <message>
        <source>Data operazione non valorizzata</source>
        <translation type="vanished">Trade date not given</translation>
    </message>
    <message>
        <source>Data operazione non corretta</source>
        <translation type="vanished">Trade date not correct</translation>
    </message>
    <message>
        <source>Prezzo operazione non valorizzato</source>
        <translation type="vanished">Trade price not given</translation>
    </message>
    <message>
        <source>Prezzo operazione non corretto</source>
        <translation type="vanished">Trade price not correct</translation>
    </message>
    <message>
        <source>Valore nominale non valorizzato</source>
        <translation type="vanished">Nominal value not given</translation>
    </message>
    <message>
        <source>Valore nominale non corretto</source>
        <translation type="vanished">Nominal value not correct</translation>
    </message>
    <message>
        <source>Data rimborso non valorizzata</source>
        <translation type="vanished">Redemption date not given</translation>
    </message>
    <message>
        <source>Data rimborso non corretta</source>
        <translation type="vanished">Redemption date not correct</translation>
    </message>
    <message>
        <source>Prezzo rimborso non valorizzato</source>
        <translation type="vanished">Redemption price not given</translation>
    </message>
    <message>
        <source>Prezzo rimborso non corretto</source>
        <translation type="vanished">Redemption price not correct</translation>
    </message>
    <message>
        <source>Data operazione maggiore della data rimborso</source>
        <translation type="vanished">Trade date later than the redemption date</translation>
    </message>
    <message>
        <source>Impossibile leggere il file delle impostazioni %1: %2</source>
        <translation type="vanished">Cannot read the settings file %1: %2</translation>
    </message>
    <message>
        <source>Aliquota di tassazione non valida nel file renditor.ini</source>
        <translation type="vanished">Withholding-tax rate not valid in the file renditor.ini</translation>
    </message>
    <message>
        <source>Impossibile scrivere il report %1</source>
        <translation type="vanished">Cannot write the report %1</translation>
    </message>
    <message>
        <source>Valorizzare il valore nominale</source>
        <translation type="vanished">Enter the nominal value</translation>
    </message>
    <message>
        <source>Verificare il valore nominale</source>
        <translation type="vanished">Check the nominal value</translation>
    </message>
    <message>
        <source>Valorizzare il prezzo dell&apos;operazione</source>
        <translation type="vanished">Enter the trade price</translation>
    </message>
    <message>
        <source>Verificare il prezzo dell&apos;operazione</source>
        <translation type="vanished">Check the trade price</translation>
    </message>
</context>
</TS>
