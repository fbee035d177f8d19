<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>WidgetToolkit</name>
    <message>
        <source>&amp;Sì</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>look</name>
    <message>
        <source>Sono stati rilevati %1 errori in fase di validazione degli input</source>
        <translation>%1 errors were found while checking the inputs</translation>
    </message>
    <message>
        <source>Sono stati rilevati %1 errori in fase di validazione dei dati</source>
        <translation>%1 errors were found while checking the data</translation>
    </message>
    <message>
        <source>Gli errori sono i seguenti: </source>
        <translation>The errors are the following: </translation>
    </message>
</context>
<context>
    <name>renditor::frmAbout</name>
    <message>
        <source>Per segnalazione di anomalie e/o suggerimenti vi prego di contattarmi alla seguente e-mail</source>
        <translation>To report problems or make suggestions, please write to the following e-mail address</translation>
    </message>
    <message>
        <source>Assistenza:</source>
        <translation>Support:</translation>
    </message>
    <message>
        <source>Grazie a chi ha contribuito con idee e con la conversione dei risultati tramite fogli di stile XSLT.</source>
        <translation>Thanks to those who contributed ideas and the conversion of the results through XSLT stylesheets.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Scrive all&apos;assistenza</source>
        <translation>Writes to support</translation>
    </message>
    <message>
        <source>Apre la pagina del programma</source>
        <translation>Opens the program&apos;s home page</translation>
    </message>
    <message>
        <source>Informazioni su %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Versione %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>Il presente programma calcola rendimenti e durate di titoli obbligazionari a tasso fisso</source>
        <translation>This program calculates the yields and durations of fixed-rate bonds</translation>
    </message>
</context>
<context>
    <name>renditor::frmCommissioni</name>
    <message>
        <source>Calcolo commissione...</source>
        <translation>Commission calculation...</translation>
    </message>
    <message>
        <source>Commissioni</source>
        <translation>Commissions</translation>
    </message>
    <message>
        <source>Scenario</source>
        <translation>Scenario</translation>
    </message>
    <message>
        <source>&amp;Elimina</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Salva</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Commissioni di negoziazione(%)</source>
        <translation>Trading commission(%)</translation>
    </message>
    <message>
        <source>Minimo(in divisa)</source>
        <translation>Minimum(currency)</translation>
    </message>
    <message>
        <source>Massimo(in divisa)</source>
        <translation>Maximum(currency)</translation>
    </message>
    <message>
        <source>Operazione</source>
        <translation>Trade</translation>
    </message>
    <message>
        <source>Nominale</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>Prezzo operazione</source>
        <translation>Trade price</translation>
    </message>
    <message>
        <source>Commissioni calcolate</source>
        <translation>Calculated commission</translation>
    </message>
    <message>
        <source>Calcola</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>Conferma</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Percentuale commissione non valorizzata</source>
        <translation>Commission percentage not given</translation>
    </message>
    <message>
        <source>Percentuale commissione non valida</source>
        <translation>Commission percentage not valid</translation>
    </message>
    <message>
        <source>Commissione minima non valorizzata</source>
        <translation>Minimum commission not given</translation>
    </message>
    <message>
        <source>Commissione minima non valida</source>
        <translation>Minimum commission not valid</translation>
    </message>
    <message>
        <source>Commissione massima non valorizzata</source>
        <translation>Maximum commission not given</translation>
    </message>
    <message>
        <source>Commissione massima non valida</source>
        <translation>Maximum commission not valid</translation>
    </message>
    <message>
        <source>Commissione mimina maggiore della commissione massima</source>
        <translation>Minimum commission greater than the maximum commission</translation>
    </message>
    <message>
        <source>Commissione non valida</source>
        <translation>Commission not valid</translation>
    </message>
    <message>
        <source>Seleziona il nome da assegnare a questo scenario</source>
        <translation>Choose the name to give this scenario</translation>
    </message>
    <message>
        <source>Attenzione il nome scelto non è univoco.</source>
        <translation>Warning: the chosen name is not unique.</translation>
    </message>
    <message>
        <source>Si è richiesta la cancellazione dello scenario %1.<byte value="xd"/>
Si vuole procedere?</source>
        <translation>You asked to delete the scenario %1.<byte value="xd"/>
Do you want to proceed?</translation>
    </message>
    <message>
        <source>Impossibile salvare gli scenari nel file %1: %2</source>
        <translation>Cannot save the scenarios in the file %1: %2</translation>
    </message>
    <message>
        <source>Impossibile leggere il file delle impostazioni %1: %2</source>
        <translation>Cannot read the settings file %1: %2</translation>
    </message>
    <message>
        <source>Impossibile eliminare lo scenario %1: non è più nel file %2; l&apos;elenco mostra gli scenari che vi sono ora.</source>
        <translation>Cannot delete the scenario %1: it is no longer in the file %2; the list shows the scenarios it holds now.</translation>
    </message>
    <message>
        <source>Il nome scelto è troppo lungo: al massimo %1 caratteri.</source>
        <translation>The name chosen is too long: %1 characters at most.</translation>
    </message>
    <message>
        <source>Impossibile salvare gli scenari nel file %1: un altro programma lo sta modificando. Riprovare fra poco.</source>
        <translation>Cannot save the scenarios in the file %1: another program is changing it. Try again in a moment.</translation>
    </message>
</context>
<context>
    <name>renditor::frmMain</name>
    <message>
        <source>Dati obbligazione</source>
        <translation>Bond data</translation>
    </message>
    <message>
        <source>Dati Emissione</source>
        <translation>Issue data</translation>
    </message>
    <message>
        <source>Data emissione</source>
        <translation>Issue date</translation>
    </message>
    <message>
        <source>Prezzo emissione</source>
        <translation>Issue price</translation>
    </message>
    <message>
        <source>Tasso cedolare(%)</source>
        <translation>Coupon rate(%)</translation>
    </message>
    <message>
        <source>Periodicità cedola</source>
        <translation>Coupon frequency</translation>
    </message>
    <message>
        <source>Dati operazione</source>
        <translation>Trade data</translation>
    </message>
    <message>
        <source>Data operazione</source>
        <translation>Trade date</translation>
    </message>
    <message>
        <source>Valore Nominale</source>
        <translation>Nominal value</translation>
    </message>
    <message>
        <source>Prezzo operazione</source>
        <translation>Trade price</translation>
    </message>
    <message>
        <source>Commissioni</source>
        <translation>Commissions</translation>
    </message>
    <message>
        <source>Apre il calcolo della commissione</source>
        <translation>Opens the commission calculation</translation>
    </message>
    <message>
        <source>Data Ultima Cedola staccata</source>
        <translation>Last coupon date</translation>
    </message>
    <message>
        <source>Dati rimborso</source>
        <translation>Redemption data</translation>
    </message>
    <message>
        <source>Data rimborso</source>
        <translation>Redemption date</translation>
    </message>
    <message>
        <source>Prezzo rimborso</source>
        <translation>Redemption price</translation>
    </message>
    <message>
        <source>Dati calcolati</source>
        <translation>Calculated data</translation>
    </message>
    <message>
        <source>Rateo lordo corrente(%)</source>
        <translation>Gross accrued coupon(%)</translation>
    </message>
    <message>
        <source>Controvalore operazione di acquisto(in divisa)</source>
        <translation>Purchase consideration(in currency)</translation>
    </message>
    <message>
        <source>Rendimenti</source>
        <translation>Yields</translation>
    </message>
    <message>
        <source>Current yield(lordo)</source>
        <translation>Current yield(gross)</translation>
    </message>
    <message>
        <source>Adjusted current yield(lordo)</source>
        <translation>Adjusted current yield(gross)</translation>
    </message>
    <message>
        <source>Yield to maturity(lordo)</source>
        <translation>Yield to maturity(gross)</translation>
    </message>
    <message>
        <source>Yield to maturity(netto)</source>
        <translation>Yield to maturity(net)</translation>
    </message>
    <message>
        <source>Durate</source>
        <translation>Durations</translation>
    </message>
    <message>
        <source>Time to maturity(in anni)</source>
        <translation>Time to maturity(in years)</translation>
    </message>
    <message>
        <source>Macaulay Duration(in anni)</source>
        <translation>Macaulay duration(in years)</translation>
    </message>
    <message>
        <source>Modified duration(in anni)</source>
        <translation>Modified duration(in years)</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Genera report in HTML</source>
        <translation>Write an HTML report</translation>
    </message>
    <message>
        <source>Informazioni su..</source>
        <translation>About..</translation>
    </message>
    <message>
        <source>&amp;Calcola</source>
        <translation>&amp;Calculate</translation>
    </message>
    <message>
        <source>percentuale</source>
        <translation>percent</translation>
    </message>
    <message>
        <source>in divisa</source>
        <translation>in currency</translation>
    </message>
    <message>
        <source>in anni</source>
        <translation>in years</translation>
    </message>
    <message>
        <source>1 - Annuale</source>
        <translation>1 - Annual</translation>
    </message>
    <message>
        <source>2 - Semestrale</source>
        <translation>2 - Semi-annual</translation>
    </message>
    <message>
        <source>4 - Trimestrale</source>
        <translation>4 - Quarterly</translation>
    </message>
    <message>
        <source>Calcolo non eseguibile: %1</source>
        <translation>The calculation cannot be made: %1</translation>
    </message>
    <message>
        <source>Prezzo emissione non valorizzato</source>
        <translation>Issue price not given</translation>
    </message>
    <message>
        <source>Data emissione non corretta</source>
        <translation>Issue date not correct</translation>
    </message>
    <message>
        <source>Data emissione non valorizzata</source>
        <translation>Issue date not given</translation>
    </message>
    <message>
        <source> Prezzo emissione non corretto</source>
        <translation> Issue price not correct</translation>
    </message>
    <message>
        <source>Tasso cedolare non valorizzato</source>
        <translation>Coupon rate not given</translation>
    </message>
    <message>
        <source>Tasso cedolare non valido</source>
        <translation>Coupon rate not valid</translation>
    </message>
    <message>
        <source>Periodicita&apos; cedola non valorizzata</source>
        <translation>Coupon frequency not given</translation>
    </message>
    <message>
        <source>Periodicita&apos; cedola non corretta</source>
        <translation>Coupon frequency not correct</translation>
    </message>
    <message>
        <source>Data operazione non valorizzata</source>
        <translation>Trade date not given</translation>
    </message>
    <message>
        <source>Data operazione non corretta</source>
        <translation>Trade date not correct</translation>
    </message>
    <message>
        <source>Prezzo operazione non valorizzato</source>
        <translation>Trade price not given</translation>
    </message>
    <message>
        <source>Prezzo operazione non corretto</source>
        <translation>Trade price not correct</translation>
    </message>
    <message>
        <source>Valore nominale non valorizzato</source>
        <translation>Nominal value not given</translation>
    </message>
    <message>
        <source>Valore nominale non corretto</source>
        <translation>Nominal value not correct</translation>
    </message>
    <message>
        <source>Data rimborso non valorizzata</source>
        <translation>Redemption date not given</translation>
    </message>
    <message>
        <source>Data rimborso non corretta</source>
        <translation>Redemption date not correct</translation>
    </message>
    <message>
        <source>Prezzo rimborso non valorizzato</source>
        <translation>Redemption price not given</translation>
    </message>
    <message>
        <source>Prezzo rimborso non corretto</source>
        <translation>Redemption price not correct</translation>
    </message>
    <message>
        <source>Data operazione maggiore della data rimborso</source>
        <translation>Trade date later than the redemption date</translation>
    </message>
    <message>
        <source>Impossibile leggere il file delle impostazioni %1: %2</source>
        <translation>Cannot read the settings file %1: %2</translation>
    </message>
    <message>
        <source>Aliquota di tassazione non valida nel file renditor.ini</source>
        <translation>Withholding-tax rate not valid in the file renditor.ini</translation>
    </message>
    <message>
        <source>Valorizzare il valore nominale</source>
        <translation>Enter the nominal value</translation>
    </message>
    <message>
        <source>Verificare il valore nominale</source>
        <translation>Check the nominal value</translation>
    </message>
    <message>
        <source>Valorizzare il prezzo dell&apos;operazione</source>
        <translation>Enter the trade price</translation>
    </message>
    <message>
        <source>Verificare il prezzo dell&apos;operazione</source>
        <translation>Check the trade price</translation>
    </message>
    <message>
        <source>Data Emissione maggior data operazione</source>
        <translation>Issue date later than the trade date</translation>
    </message>
    <message>
        <source>Data Emissione maggior data scadenza</source>
        <translation>Issue date later than the redemption date</translation>
    </message>
    <message>
        <source>Imposta di bollo non valida nel file renditor.ini</source>
        <translation>Stamp duty not valid in the file renditor.ini</translation>
    </message>
    <message>
        <source>Impossibile scrivere il report %1: %2</source>
        <translation>Cannot write the report %1: %2</translation>
    </message>
    <message>
        <source>Data prima cedola</source>
        <translation>First coupon date</translation>
    </message>
    <message>
        <source>Yield to maturity(netto Borsa)</source>
        <translation>Yield to maturity(net, exchange)</translation>
    </message>
    <message>
        <source>Convessità</source>
        <translation>Convexity</translation>
    </message>
    <message>
        <source>in anni al quadrato</source>
        <translation>in years squared</translation>
    </message>
    <message>
        <source>senza la tassazione del capital gain</source>
        <translation>without the tax on the capital gain</translation>
    </message>
    <message>
        <source>Il rendimento netto che pubblica la Borsa: tassa le cedole e lo scarto di emissione, non il capital gain</source>
        <translation>The net yield the stock exchange publishes: it taxes the coupons and the issue discount, not the capital gain</translation>
    </message>
    <message>
        <source>Data prima cedola non corretta</source>
        <translation>First coupon date not valid</translation>
    </message>
    <message>
        <source>Data prima cedola senza dati di emissione</source>
        <translation>First coupon date without issue data</translation>
    </message>
    <message>
        <source>Data prima cedola non successiva alla data emissione</source>
        <translation>First coupon date not after the issue date</translation>
    </message>
    <message>
        <source>Data prima cedola maggior data scadenza</source>
        <translation>First coupon date later than the redemption date</translation>
    </message>
    <message>
        <source>Data prima cedola fuori dal calendario delle cedole</source>
        <translation>First coupon date off the coupon calendar</translation>
    </message>
    <message>
        <source>Indicizzazione</source>
        <translation>Indexation</translation>
    </message>
    <message>
        <source>all&apos;inflazione: nessuna, area euro (indice HICPxT) o Italia (indice FOI)</source>
        <translation>to inflation: none, euro area (HICPxT index) or Italy (FOI index)</translation>
    </message>
    <message>
        <source>Indice base</source>
        <translation>Base index</translation>
    </message>
    <message>
        <source>L&apos;indice di riferimento base che il Tesoro pubblica per il titolo indicizzato all&apos;area euro, con cinque decimali</source>
        <translation>The base reference index the Treasury publishes for the euro-area-linked bond, with five decimals</translation>
    </message>
    <message>
        <source>Indicizzazione all&apos;inflazione</source>
        <translation>Inflation indexation</translation>
    </message>
    <message>
        <source>Coefficiente di indicizzazione</source>
        <translation>Indexation coefficient</translation>
    </message>
    <message>
        <source>Yield to maturity reale(lordo)</source>
        <translation>Real yield to maturity(gross)</translation>
    </message>
    <message>
        <source>Yield to maturity reale(netto)</source>
        <translation>Real yield to maturity(net)</translation>
    </message>
    <message>
        <source>Indici stimati</source>
        <translation>Estimated indices</translation>
    </message>
    <message>
        <source>sui flussi non rivalutati</source>
        <translation>on the flows not revalued</translation>
    </message>
    <message>
        <source>Nessuna</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Area euro</source>
        <translation>Euro area</translation>
    </message>
    <message>
        <source>Italia</source>
        <translation>Italy</translation>
    </message>
    <message>
        <source>Data emissione non valorizzata: un titolo indicizzato all&apos;Italia la richiede</source>
        <translation>Issue date not given: an Italian-linked bond needs it</translation>
    </message>
    <message>
        <source>Indice base non valorizzato</source>
        <translation>Base index not given</translation>
    </message>
    <message>
        <source>Indice base non corretto</source>
        <translation>Base index not correct</translation>
    </message>
    <message>
        <source>Periodicità cedola di un titolo indicizzato all&apos;Italia non semestrale</source>
        <translation>Coupon frequency of an Italian-linked bond not semi-annual</translation>
    </message>
    <message>
        <source>Prezzo rimborso di un titolo indicizzato diverso da 100</source>
        <translation>Redemption price of a linked bond other than 100</translation>
    </message>
    <message>
        <source>Inflazione attesa non valida nel file renditor.ini: %1 (un numero da -50 a 50)</source>
        <translation>Expected inflation not valid in the file renditor.ini: %1 (a number from -50 to 50)</translation>
    </message>
    <message>
        <source>Il file degli indici non è stato letto:</source>
        <translation>The index file was not read:</translation>
    </message>
    <message>
        <source>Righe del file degli indici non usate:</source>
        <translation>Lines of the index file not used:</translation>
    </message>
    <message>
        <source>e altre %1</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Indici stimati dal %1 al %2 all&apos;inflazione attesa del %3 % annuo</source>
        <translation>Indices estimated from %1 to %2 at an expected inflation of %3 % a year</translation>
    </message>
    <message>
        <source>Nessun indice stimato: tutti i mesi dal file degli indici</source>
        <translation>No index estimated: every month from the index file</translation>
    </message>
</context>
</TS>
