#include "MessageProcessor.h"

#include "batch/YahooQuotes.h"
#include "common/Rounding.h"
#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <QList>
#include <QStringView>

namespace renditor {

namespace {

constexpr qsizetype FieldCount = 11;

// One input line once checked; a field that failed keeps its empty value.
struct ParsedLine {
    QString descrizione;
    QString codice;
    Date dataEmissione;
    double prezzoEmissione = 0;
    double tassoPercento = 0;
    std::uint8_t periodicita = 0;
    Date dataOperazione;
    double prezzoOperazione = 0;
    double valoreNominale = 0;
    Date dataRimborso;
    double prezzoRimborso = 0;
};

struct Results {
    double controvalore, rateo, currentYield, adjustedYield, ytmLordo, ytmNetto, timeToMaturity,
        duration, modifiedDuration;
};

QString escaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == u'&')
            out += u"&amp;";
        else if (ch == u'<')
            out += u"&lt;";
        else if (ch == u'>')
            out += u"&gt;";
        else
            out += ch;
    }
    return xmlSafe(std::move(out));
}

class FieldChecker {
public:
    explicit FieldChecker(QStringList& messages) : m_messages(messages) {}

    std::optional<Date> date(QStringView field, const char16_t* empty, const char16_t* wrong) {
        if (field.isEmpty())
            return fail(empty);
        if (auto value = readPlainDate(field))
            return value;
        if (auto value = readDate(field))
            return value;
        return fail(wrong);
    }

    // A number must read both as it stands and with "." and "," taken as the
    // decimal separator; the second reading gives the value.
    std::optional<double> number(QStringView field, const char16_t* empty, const char16_t* wrong) {
        if (field.isEmpty())
            return fail(empty);
        if (auto value = readPlainDecimal(field))
            return value;
        if (readNumber(field))
            if (auto value = readNumber(MessageProcessor::normalizeDecimal(field.toString())))
                return value;
        return fail(wrong);
    }

    std::optional<std::uint8_t> frequency(QStringView field) {
        if (field.isEmpty())
            return fail(u"Periodicità cedola non valorizzata");
        const auto value = readNumber(field);
        if (value && (*value == 1 || *value == 2 || *value == 4))
            return static_cast<std::uint8_t>(*value);
        return fail(u"Periodicita' cedola non corretta");
    }

private:
    std::nullopt_t fail(const char16_t* message) {
        m_messages.append(QString::fromUtf16(message));
        return std::nullopt;
    }
    QStringList& m_messages;
};

void appendLine(QString& xml, QStringView tag, QStringView value) {
    xml += u'<';
    xml += tag;
    xml += u'>';
    xml += value;
    xml += u"</";
    xml += tag;
    xml += u">\r\n";
}

// The engine called through its typed members: by name, the look-ups would cost
// more than a short bond's calculation. The nominal has been checked to fit.
Results calculate(const ParsedLine& line) {
    Bond bond;
    bond.setEventiKept(false);
    bond.setDataEmissione(line.dataEmissione);
    bond.setPrezzoEmissione(line.prezzoEmissione);
    bond.setTassoCedolare(line.tassoPercento / 100);
    bond.setPeriodicita(line.periodicita);
    bond.setDataOperazione(line.dataOperazione);
    bond.setPrezzoOperazione(line.prezzoOperazione);
    bond.setValoreNominale(toInt32(line.valoreNominale).value_or(0));
    bond.setDatarimborso(line.dataRimborso);
    bond.setPrezzoRimborso(line.prezzoRimborso);
    bond.setAliquotaFiscale(0.125);
    bond.Calculate();
    return {RoundHalfEven(bond.controvaloreAcquisto(), 3),
            RoundHalfEven(bond.RateoCorrenteLordo(), 7),
            RoundHalfEven(bond.CurrentYield(), 7),
            RoundHalfEven(bond.CurrentAdjustedYield(), 7),
            RoundHalfEven(bond.YieldToMaturityLordo(), 7),
            RoundHalfEven(bond.YieldToMaturityNetto(), 7),
            RoundHalfEven(bond.TimeToMaturity(), 7),
            RoundHalfEven(bond.Duration(), 7),
            RoundHalfEven(bond.DurationM(), 7)};
}

// The last price of the security replaces the file's whenever the service gave
// one, even when the rest of its answer failed; false when the lookup failed.
bool refreshTradePrice(const QString& code, double& price) {
    YahooQuotes quotes;
    const bool found = quotes.getQuotes(code);
    if (quotes.LastPrice() != 0)
        price = quotes.LastPrice();
    return found;
}

} // namespace

QString MessageProcessor::XMLHeader() const {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<bonds>");
}

QString MessageProcessor::XMLTail() const {
    return QStringLiteral("</bonds>");
}

QString MessageProcessor::normalizeDecimal(QString text) {
    const QString separator = DecimalSeparator();
    if (separator == u",")
        return text.replace(u'.', u',');
    return text.replace(QStringLiteral(","), separator);
}

void MessageProcessor::createXMLMessage(const QString& MessaggioInput, bool updatedata) {
    const LocalePin sameLocale;
    errCol.clear();
    ParsedLine line;
    const QList<QStringView> fields = QStringView(MessaggioInput).split(u';');
    if (fields.size() != FieldCount) {
        errCol.append(QStringLiteral("Numero di parametri non corretto"));
    } else {
        FieldChecker check(errCol);
        line.descrizione = fields[0].toString();
        line.codice = fields[1].toString();
        line.dataEmissione =
            check.date(fields[2], u"Data Emissione non valorizzata", u"Data Emissione non corretta")
                .value_or(Date{});
        line.prezzoEmissione = check
                                   .number(fields[3], u"Prezzo di emissione non valorizzato",
                                           u"Prezzo di emissione non corretto")
                                   .value_or(0);
        line.tassoPercento = check
                                 .number(fields[4], u"Tasso cedolare non valorizzato",
                                         u"Tasso cedolare non corretto")
                                 .value_or(0);
        line.periodicita = check.frequency(fields[5]).value_or(0);
        const auto trade = check.date(fields[6], u"Data operazione non valorizzata",
                                      u"Data operazione non corretta");
        line.dataOperazione = trade.value_or(Date{});
        line.prezzoOperazione = check
                                    .number(fields[7], u"Prezzo operazione non valorizzato",
                                            u"Prezzo operazione non corretto")
                                    .value_or(0);
        // The bond holds the nominal as a 32-bit whole number.
        const auto nominal = check.number(fields[8], u"Valore nominale non valorizzata",
                                          u"Valore nominale non corretto");
        if (nominal && !toInt32(*nominal))
            errCol.append(QStringLiteral("Valore nominale non corretto"));
        else
            line.valoreNominale = nominal.value_or(0);
        const auto redemption =
            check.date(fields[9], u"Data rimborso non valorizzata", u"Data rimborso non corretta");
        line.dataRimborso = redemption.value_or(Date{});
        line.prezzoRimborso = check
                                  .number(fields[10], u"Prezzo rimborso non valorizzato",
                                          u"Prezzo rimborso non corretto")
                                  .value_or(0);
        if (trade && redemption && *trade >= *redemption)
            errCol.append(QStringLiteral("Data operazione maggior data scadenza"));
    }

    std::optional<Results> results;
    bool lookupFailed = false;
    if (errCol.isEmpty()) {
        if (updatedata) {
            line.dataOperazione = today();
            if (!line.codice.isEmpty())
                lookupFailed = !refreshTradePrice(line.codice, line.prezzoOperazione);
        }
        try {
            results = calculate(line);
        } catch (const CalculationError& error) {
            errCol.append(QStringLiteral("Calcolo non eseguibile: ") +
                          QString::fromUtf8(reasonText(error.failure())));
        }
    }

    QString xml;
    xml.reserve(1024);
    xml += u"<bond>\r\n";
    appendLine(xml, u"DescrizioneTitolo", escaped(line.descrizione));
    appendLine(xml, u"CodiceTitolo", escaped(line.codice));
    appendLine(xml, u"DataEmissione", dateText(line.dataEmissione));
    appendLine(xml, u"PrezzoEmissione", numberText(line.prezzoEmissione));
    appendLine(xml, u"TassoCedolare", numberText(line.tassoPercento / 100));
    appendLine(xml, u"PeriodicitaCedola", QString::number(line.periodicita));
    appendLine(xml, u"DataOperazione",
               results && updatedata ? formatDate(line.dataOperazione)
                                     : dateText(line.dataOperazione));
    appendLine(xml, u"PrezzoOperazione", numberText(line.prezzoOperazione));
    appendLine(xml, u"Valorenominale", numberText(line.valoreNominale));
    appendLine(xml, u"DataRimborso", dateText(line.dataRimborso));
    appendLine(xml, u"PrezzoRimborso", numberText(line.prezzoRimborso));
    if (results) {
        appendLine(xml, u"ControvaloreAcquisto", numberText(results->controvalore));
        appendLine(xml, u"RateoCorrenteLordo", numberText(results->rateo));
        appendLine(xml, u"CurrentYield", numberText(results->currentYield));
        appendLine(xml, u"CurrentAdjustedYield", numberText(results->adjustedYield));
        appendLine(xml, u"YieldToMaturityLordo", numberText(results->ytmLordo));
        appendLine(xml, u"YieldToMaturityNetto", numberText(results->ytmNetto));
        appendLine(xml, u"TimeToMaturity", numberText(results->timeToMaturity));
        appendLine(xml, u"Duration", numberText(results->duration));
        appendLine(xml, u"ModifiedDuration", numberText(results->modifiedDuration));
        if (lookupFailed)
            appendLine(xml, u"ErroreRicercaDati",
                       u"Ricerca prezzo fallita; controllare codice titolo");
    } else {
        xml += u"<Errori>\r\n";
        for (const QString& message : errCol)
            appendLine(xml, u"Errore", message);
        xml += u"</Errori>\r\n";
    }
    xml += u"</bond>\r\n";
    m_xmlMessage = std::move(xml);
}

} // namespace renditor
