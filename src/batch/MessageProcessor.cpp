#include "MessageProcessor.h"

#include "batch/YahooQuotes.h"
#include "common/Rounding.h"
#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "platform/InputRules.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QStringView>
#include <stdexcept>

namespace renditor {

namespace {

constexpr qsizetype FieldCount = 11;
// The twelfth field, the bond's own tax rate, may be left out.
constexpr qsizetype FieldCountWithRate = 12;
// The design's fixed rate, for a run and a line that name none.
constexpr double DefaultAliquotaFiscale = 0.125;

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
        if (auto value = readDate(field))
            return value;
        return fail(wrong);
    }

    // A number must read both as it stands and with "." and "," taken as the
    // decimal separator; the second reading gives the value. `accepted`, when
    // given, is the range the value must lie in.
    std::optional<double> number(QStringView field, const char16_t* empty, const char16_t* wrong,
                                 bool (*accepted)(double) = nullptr) {
        if (field.isEmpty())
            return fail(empty);
        if (readNumber(field))
            if (auto value = readNumber(MessageProcessor::normalizeDecimal(field.toString())))
                if (!accepted || accepted(*value))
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

    void add(const char16_t* message) { m_messages.append(QString::fromUtf16(message)); }

private:
    std::nullopt_t fail(const char16_t* message) {
        add(message);
        return std::nullopt;
    }
    QStringList& m_messages;
};

bool nominalInRange(double nominal) {
    return InputRules::nominalAccepted(nominal).has_value();
}

void appendLine(QString& xml, QStringView tag, QStringView value) {
    xml += u'<';
    xml += tag;
    xml += u'>';
    xml += value;
    xml += u"</";
    xml += tag;
    xml += u">\r\n";
}

} // namespace

// One input line once checked; a field that failed keeps its empty value.
struct MessageProcessor::ParsedLine {
    QString descrizione;
    QString codice;
    std::optional<Date> dataEmissione;
    double prezzoEmissione = 0;
    double tassoPercento = 0;
    std::uint8_t periodicita = 0;
    std::optional<Date> dataOperazione;
    double prezzoOperazione = 0;
    double valoreNominale = 0;
    std::optional<Date> dataRimborso;
    double prezzoRimborso = 0;
    std::optional<double> aliquotaPercento; // the line's own or the run's
};

struct MessageProcessor::Results {
    double controvalore, rateo, currentYield, adjustedYield, ytmLordo, ytmNetto, timeToMaturity,
        duration, modifiedDuration;
};

MessageProcessor::MessageProcessor() = default;
MessageProcessor::~MessageProcessor() = default;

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

void MessageProcessor::setAliquotaFiscale(std::optional<double> percent) {
    if (percent && !InputRules::taxRateAccepted(*percent))
        throw std::invalid_argument("aliquota fiscale fuori dall'intervallo 0-100");
    m_aliquotaRun = percent;
}

std::optional<QString> MessageProcessor::takeQuoteNotice() {
    return std::exchange(m_quoteNotice, std::nullopt);
}

// The steps of one line: split and count, check the fields, check the dates
// against each other; on a good line refresh it when asked and calculate it;
// then the element, with the results or with the messages.
void MessageProcessor::createXMLMessage(const QString& MessaggioInput, bool updatedata) {
    const LocalePin sameLocale;
    errCol.clear();
    ParsedLine line;
    const QList<QStringView> fields = QStringView(MessaggioInput).split(u';');
    if (fields.size() != FieldCount && fields.size() != FieldCountWithRate) {
        errCol.append(QStringLiteral("Numero di parametri non corretto"));
    } else {
        readFields(fields, line);
        checkDateOrder(line);
    }

    bool lookupFailed = false;
    if (errCol.isEmpty() && updatedata)
        refreshLine(line, lookupFailed);
    std::optional<Results> results;
    if (errCol.isEmpty())
        results = calculateLine(line);
    buildElement(line, results, lookupFailed);
}

void MessageProcessor::readFields(const QList<QStringView>& fields, ParsedLine& line) {
    FieldChecker check(errCol);
    line.descrizione = fields[0].toString();
    line.codice = fields[1].toString();
    line.dataEmissione =
        check.date(fields[2], u"Data Emissione non valorizzata", u"Data Emissione non corretta");
    line.prezzoEmissione = check
                               .number(fields[3], u"Prezzo di emissione non valorizzato",
                                       u"Prezzo di emissione non corretto")
                               .value_or(0);
    line.tassoPercento =
        check.number(fields[4], u"Tasso cedolare non valorizzato", u"Tasso cedolare non corretto")
            .value_or(0);
    line.periodicita = check.frequency(fields[5]).value_or(0);
    line.dataOperazione =
        check.date(fields[6], u"Data operazione non valorizzata", u"Data operazione non corretta");
    // The window's rule: a price of zero or below is refused with the same message.
    line.prezzoOperazione =
        check
            .number(fields[7], u"Prezzo operazione non valorizzato",
                    u"Prezzo operazione non corretto", InputRules::tradePriceAccepted)
            .value_or(0);
    line.valoreNominale = check
                              .number(fields[8], u"Valore nominale non valorizzata",
                                      u"Valore nominale non corretto", nominalInRange)
                              .value_or(0);
    line.dataRimborso =
        check.date(fields[9], u"Data rimborso non valorizzata", u"Data rimborso non corretta");
    line.prezzoRimborso =
        check
            .number(fields[10], u"Prezzo rimborso non valorizzato", u"Prezzo rimborso non corretto")
            .value_or(0);
    line.aliquotaPercento = m_aliquotaRun;
    if (fields.size() == FieldCountWithRate)
        line.aliquotaPercento =
            check.number(fields[11], u"Aliquota fiscale non valorizzata",
                         u"Aliquota fiscale non corretta", InputRules::taxRateAccepted);
}

// After every field's own message: a bond issued after it was bought or after
// its redemption, then one bought on or after its redemption.
void MessageProcessor::checkDateOrder(const ParsedLine& line) {
    FieldChecker check(errCol);
    const auto& issue = line.dataEmissione;
    const auto& trade = line.dataOperazione;
    const auto& redemption = line.dataRimborso;
    if (issue && trade && InputRules::issueAfter(*issue, *trade))
        check.add(u"Data Emissione maggior data operazione");
    if (issue && redemption && InputRules::issueAfter(*issue, *redemption))
        check.add(u"Data Emissione maggior data scadenza");
    if (trade && redemption && InputRules::tradeOnOrAfterRedemption(*trade, *redemption))
        check.add(u"Data operazione maggior data scadenza");
}

// A good line of a refreshing run is bought today: checked again at today's
// date (a bond that has matured since the file was written is refused), then
// priced by the quote service when it has a code. The date follows the price:
// when no usable price came, the line keeps the file's price and date. A line
// refused at today's date shows today's, the date its message is about.
void MessageProcessor::refreshLine(ParsedLine& line, bool& lookupFailed) {
    const std::optional<Date> fileDate = line.dataOperazione;
    line.dataOperazione = today();
    checkDateOrder(line);
    if (!errCol.isEmpty() || line.codice.isEmpty())
        return;
    if (const auto price = lookUpTradePrice(line.codice, lookupFailed))
        line.prezzoOperazione = *price;
    else
        line.dataOperazione = fileDate;
}

// The last price whenever the service gave a usable one, even when the rest of
// its answer failed; `failed` tells whether the lookup as a whole failed.
std::optional<double> MessageProcessor::lookUpTradePrice(const QString& code, bool& failed) {
    failed = true;
    if (m_quotesGivenUp)
        return std::nullopt;
    if (!m_client)
        m_client = std::make_unique<QNetworkAccessManager>();
    YahooQuotes quotes(*m_client);
    failed = !quotes.getQuotes(code);
    m_consecutiveTimeouts = quotes.timedOut() ? m_consecutiveTimeouts + 1 : 0;
    if (m_consecutiveTimeouts >= TimeoutsBeforeGivingUp) {
        m_quotesGivenUp = true;
        m_quoteNotice =
            QStringLiteral("ATTENZIONE: il servizio di quotazioni non ha risposto a %1 ricerche "
                           "consecutive; le righe seguenti non cercano il prezzo on-line")
                .arg(TimeoutsBeforeGivingUp);
    }
    if (quotes.LastPrice() > 0)
        return quotes.LastPrice();
    return std::nullopt;
}

std::optional<MessageProcessor::Results> MessageProcessor::calculateLine(const ParsedLine& line) {
    Bond bond;
    bond.setMember("DataEmissione", line.dataEmissione.value_or(Date{}));
    bond.setMember("PrezzoEmissione", line.prezzoEmissione);
    bond.setMember("TassoCedolare", line.tassoPercento / 100);
    bond.setMember("Periodicita", line.periodicita);
    bond.setMember("DataOperazione", line.dataOperazione.value_or(Date{}));
    bond.setMember("PrezzoOperazione", line.prezzoOperazione);
    bond.setMember("ValoreNominale", line.valoreNominale);
    bond.setMember("Datarimborso", line.dataRimborso.value_or(Date{}));
    bond.setMember("PrezzoRimborso", line.prezzoRimborso);
    bond.setMember("AliquotaFiscale",
                   line.aliquotaPercento ? *line.aliquotaPercento / 100 : DefaultAliquotaFiscale);
    try {
        bond.invoke("Calculate");
    } catch (const CalculationError& error) {
        errCol.append(QStringLiteral("Calcolo non eseguibile: ") +
                      QString::fromUtf8(reasonText(error.failure())));
        return std::nullopt;
    }
    auto result = [&](const char* name, int decimals) {
        return RoundHalfEven(std::get<double>(bond.member(name)), decimals);
    };
    return Results{result("controvaloreAcquisto", 3),
                   result("RateoCorrenteLordo", 7),
                   result("CurrentYield", 7),
                   result("CurrentAdjustedYield", 7),
                   result("YieldToMaturityLordo", 7),
                   result("YieldToMaturityNetto", 7),
                   result("TimeToMaturity", 7),
                   result("Duration", 7),
                   result("DurationM", 7)};
}

// The inputs as read, then either the nine results (with the lookup's flag
// and the tax rate when one was named) or the messages.
void MessageProcessor::buildElement(const ParsedLine& line, const std::optional<Results>& results,
                                    bool lookupFailed) {
    QString xml;
    xml.reserve(1024);
    xml += u"<bond>\r\n";
    appendLine(xml, u"DescrizioneTitolo", escaped(line.descrizione));
    appendLine(xml, u"CodiceTitolo", escaped(line.codice));
    appendLine(xml, u"DataEmissione", dateText(line.dataEmissione.value_or(Date{})));
    appendLine(xml, u"PrezzoEmissione", numberText(line.prezzoEmissione));
    appendLine(xml, u"TassoCedolare", numberText(line.tassoPercento / 100));
    appendLine(xml, u"PeriodicitaCedola", QString::number(line.periodicita));
    // Today's date of a refreshed line too is in the locale's order, as every other date.
    appendLine(xml, u"DataOperazione", dateText(line.dataOperazione.value_or(Date{})));
    appendLine(xml, u"PrezzoOperazione", numberText(line.prezzoOperazione));
    appendLine(xml, u"Valorenominale", numberText(line.valoreNominale));
    appendLine(xml, u"DataRimborso", dateText(line.dataRimborso.value_or(Date{})));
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
        if (line.aliquotaPercento)
            appendLine(xml, u"AliquotaFiscale", numberText(*line.aliquotaPercento));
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
