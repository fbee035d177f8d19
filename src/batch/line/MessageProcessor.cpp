#include "MessageProcessor.h"

#include "batch/quotes/YahooQuotes.h"
#include "common/Rounding.h"
#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "engine/CouponCalendar.h"
#include "engine/InputRules.h"
#include "engine/Portafoglio.h"
#include "platform/Clock.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <QNetworkAccessManager>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace renditor {

namespace {

constexpr qsizetype FieldCount = 11;
// The twelfth field, the bond's own tax rate, may be left out, and so may the
// thirteenth, its first coupon date.
constexpr qsizetype FieldCountWithRate = 12;
constexpr qsizetype FieldCountWithFirstCoupon = 13;
// Then an inflation-linked bond's index and, for a HICPxT one, its base
// reference index.
constexpr qsizetype FieldCountWithIndex = 14;
constexpr qsizetype FieldCountWithBase = 15;
constexpr qsizetype MostFields = FieldCountWithBase;
// The design's fixed rate, for a run and a line that name none.
constexpr double DefaultAliquotaFiscale = 0.125;

class FieldChecker {
public:
    explicit FieldChecker(QStringList& messages) : m_messages(messages) {}

    std::optional<Date> date(QStringView field, const char16_t* empty, const char16_t* wrong) {
        if (field.isEmpty())
            return fail(empty);
        if (auto value = readPlainDate(field))
            return value;
        if (auto value = readIsoDate(field))
            return value;
        if (auto value = readDate(field))
            return value;
        return fail(wrong);
    }

    // A number reads with "." and "," both taken as the decimal separator, in
    // every locale: 98.5 and 98,5 are one price everywhere, and a grouped
    // 1.000,50 reads nowhere. `accepted`, when given, is the range the value
    // must lie in.
    std::optional<double> number(QStringView field, const char16_t* empty, const char16_t* wrong,
                                 bool (*accepted)(double) = nullptr) {
        if (field.isEmpty())
            return fail(empty);
        std::optional<double> value = readPlainDecimal(field);
        if (!value)
            value = readNumber(normalizeDecimal(field.toString()));
        if (value && (!accepted || accepted(*value)))
            return value;
        return fail(wrong);
    }

    std::optional<std::uint8_t> frequency(QStringView field) {
        if (field.isEmpty())
            return fail(u"Periodicità cedola non valorizzata");
        // The usual one-digit field, as readNumber reads it.
        if (field.size() == 1 && (field[0] == u'1' || field[0] == u'2' || field[0] == u'4'))
            return static_cast<std::uint8_t>(field[0].unicode() - u'0');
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

// One element's bytes written at a cursor into a buffer that only grows: each
// field makes room for itself with one comparison and goes straight into
// place, tags, value and line break, without a string append for each part.
class ElementWriter {
public:
    explicit ElementWriter(std::string& buffer)
        : m_buffer(buffer), m_out(buffer.data()), m_end(buffer.data() + buffer.size()),
          m_numberRoom(numberTextBound()), m_dateRoom(dateTextBound()) {}

    std::size_t size() const { return static_cast<std::size_t>(m_out - m_buffer.data()); }

    [[gnu::always_inline]] void literal(std::string_view bytes) {
        room(bytes.size());
        put(bytes);
    }
    [[gnu::always_inline]] void text(std::string_view tag, QStringView value) {
        field(tag, xmlTextBound(value), [&](char* out) { return writeXmlText(out, value); });
    }
    [[gnu::always_inline]] void number(std::string_view tag, double value) {
        field(tag, m_numberRoom, [&](char* out) { return writeNumberText(out, value); });
    }
    // A date that could not be read is the zero date.
    [[gnu::always_inline]] void date(std::string_view tag, const std::optional<Date>& value) {
        field(tag, m_dateRoom,
              [&](char* out) { return writeDateText(out, value.value_or(Date{})); });
    }

private:
    // <tag>value</tag> and CR LF. Inlined at each field, so that every tag is
    // copied as a constant number of bytes, not through a library call.
    template <typename WriteValue>
    [[gnu::always_inline]] void field(std::string_view tag, std::size_t valueRoom,
                                      WriteValue writeValue) {
        room(2 * tag.size() + 7 + valueRoom);
        *m_out++ = '<';
        put(tag);
        *m_out++ = '>';
        m_out = writeValue(m_out);
        put("</");
        put(tag);
        put(">\r\n");
    }
    [[gnu::always_inline]] void room(std::size_t bytes) {
        if (static_cast<std::size_t>(m_end - m_out) < bytes)
            grow(bytes);
    }
    void grow(std::size_t bytes) {
        const std::size_t used = size();
        m_buffer.resize(std::max(2 * m_buffer.size(), used + bytes + 1024));
        m_out = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }
    [[gnu::always_inline]] void put(std::string_view bytes) {
        std::memcpy(m_out, bytes.data(), bytes.size());
        m_out += bytes.size();
    }

    std::string& m_buffer;
    char* m_out;
    char* m_end;
    const std::size_t m_numberRoom;
    const std::size_t m_dateRoom;
};

bool nominalInRange(double nominal) {
    return InputRules::nominalAccepted(nominal).has_value();
}

} // namespace

// One input line once checked; a field that failed keeps its empty value.
struct MessageProcessor::ParsedLine {
    // Views into the line being processed, which outlives its ParsedLine.
    QStringView descrizione;
    QStringView codice;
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
    std::optional<Date> dataPrimaCedola;
    bool emissioneLetta = false; // the issue price read, whatever its value
    Indicizzazione indicizzazione = Indicizzazione::Nessuna;
    bool indicizzazioneLetta = true; // false: a fourteenth field that names no index
    std::optional<double> indiceBase;
};

struct MessageProcessor::Results {
    double controvalore, rateo, currentYield, adjustedYield, ytmLordo, ytmNetto, timeToMaturity,
        duration, modifiedDuration, ytmNettoBorsa, convessita;
    std::optional<double> rendimentoSemplice;
    // A linked bond's.
    double coefficiente = 0, ytmRealeLordo = 0, ytmRealeNetto = 0;
};

class MessageProcessor::QuoteBudget {
public:
    enum class Reason { Silent, Unreachable };
    std::optional<Reason> givenUp() const {
        std::lock_guard lock(m_mutex);
        return m_givenUp;
    }
    // True for the one lookup whose time-out made the run give up.
    bool count(bool timedOut) {
        std::lock_guard lock(m_mutex);
        m_consecutive = timedOut ? m_consecutive + 1 : 0;
        if (m_givenUp || m_consecutive < TimeoutsBeforeGivingUp)
            return false;
        m_givenUp = Reason::Silent;
        return true;
    }
    // No service at the address: given up at once. True for the first lookup
    // that found so.
    bool giveUp() {
        std::lock_guard lock(m_mutex);
        if (m_givenUp)
            return false;
        m_givenUp = Reason::Unreachable;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    int m_consecutive = 0;
    std::optional<Reason> m_givenUp;
};

MessageProcessor::MessageProcessor()
    : m_quoteAddress(QString::fromLatin1(YahooQuotes::DefaultAddress)),
      m_budget(std::make_shared<QuoteBudget>()) {}
MessageProcessor::~MessageProcessor() = default;

void MessageProcessor::followRun(const MessageProcessor& run) {
    m_aliquotaRun = run.m_aliquotaRun;
    m_bolloRun = run.m_bolloRun;
    m_inflazioneRun = run.m_inflazioneRun;
    m_indici = run.m_indici;
    m_quoteAddress = run.m_quoteAddress;
    m_budget = run.m_budget;
}

QString MessageProcessor::XMLHeader() const {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<bonds>");
}

QString MessageProcessor::XMLTail() const {
    return QStringLiteral("</bonds>");
}

void MessageProcessor::setAliquotaFiscale(std::optional<double> percent) {
    if (percent && !InputRules::taxRateAccepted(*percent))
        throw std::invalid_argument("aliquota fiscale fuori dall'intervallo 0-100");
    m_aliquotaRun = percent;
}

void MessageProcessor::setImpostaBollo(std::optional<double> percent) {
    if (percent && !InputRules::stampDutyAccepted(*percent))
        throw std::invalid_argument("imposta di bollo fuori dall'intervallo 0-5");
    m_bolloRun = percent && *percent > 0 ? percent : std::nullopt;
}

void MessageProcessor::setInflazioneAttesa(std::optional<double> percent) {
    if (percent && !InputRules::inflationAccepted(*percent))
        throw std::invalid_argument("inflazione attesa fuori dall'intervallo -50-50");
    m_inflazioneRun = percent ? *percent / 100 : DefaultAssumedInflation;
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
    warnings.clear();
    ParsedLine line;
    // Split by hand: QStringView::split would cost a twentieth of a line. A
    // line of more fields than a good one is only counted.
    std::array<QStringView, MostFields> fields;
    qsizetype count = 0;
    const char16_t* const begin = QStringView(MessaggioInput).utf16();
    const char16_t* const end = begin + MessaggioInput.size();
    for (const char16_t* start = begin;; ++count) {
        const char16_t* const stop = std::find(start, end, u';');
        if (count < MostFields)
            fields[static_cast<std::size_t>(count)] = QStringView(start, stop);
        if (stop == end) {
            ++count;
            break;
        }
        start = stop + 1;
    }
    if (count < FieldCount || count > MostFields) {
        errCol.append(QStringLiteral("Numero di parametri non corretto"));
    } else {
        readFields(std::span(fields.data(), static_cast<std::size_t>(count)), line);
        checkDateOrder(line);
        checkFirstCoupon(line);
        checkIndexation(line);
    }

    Lookup lookup = Lookup::Done;
    if (errCol.isEmpty() && updatedata)
        refreshLine(line, lookup);
    std::optional<Results> results;
    if (errCol.isEmpty()) {
        roundNominal(line);
        results = calculateLine(line);
    }
    buildElement(line, results, lookup);
}

void MessageProcessor::createXMLMessageFromFile(std::string_view fileLine, bool updatedata) {
    decodeText(QByteArrayView(fileLine.data(), static_cast<qsizetype>(fileLine.size())), m_line);
    createXMLMessage(m_line, updatedata);
}

void MessageProcessor::readFields(std::span<const QStringView> fields, ParsedLine& line) {
    FieldChecker check(errCol);
    line.descrizione = fields[0];
    line.codice = fields[1];
    line.dataEmissione =
        check.date(fields[2], u"Data Emissione non valorizzata", u"Data Emissione non corretta");
    // Each number's range is InputRules', as the window's; a value outside it
    // gets the field's "non corretto" message.
    const auto prezzoEmissione =
        check.number(fields[3], u"Prezzo di emissione non valorizzato",
                     u"Prezzo di emissione non corretto", InputRules::issuePriceAccepted);
    line.prezzoEmissione = prezzoEmissione.value_or(0);
    line.emissioneLetta = prezzoEmissione.has_value();
    line.tassoPercento = check
                             .number(fields[4], u"Tasso cedolare non valorizzato",
                                     u"Tasso cedolare non corretto", InputRules::couponRateAccepted)
                             .value_or(0);
    line.periodicita = check.frequency(fields[5]).value_or(0);
    line.dataOperazione =
        check.date(fields[6], u"Data operazione non valorizzata", u"Data operazione non corretta");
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
            .number(fields[10], u"Prezzo rimborso non valorizzato", u"Prezzo rimborso non corretto",
                    InputRules::redemptionPriceAccepted)
            .value_or(0);
    line.aliquotaPercento = m_aliquotaRun;
    // A tax rate left empty before a later field is the run's; as the last
    // field it is one forgotten, as it has always been.
    const bool rateGiven =
        fields.size() == std::size_t(FieldCountWithRate) ||
        (fields.size() > std::size_t(FieldCountWithRate) && !fields[11].isEmpty());
    if (rateGiven)
        line.aliquotaPercento =
            check.number(fields[11], u"Aliquota fiscale non valorizzata",
                         u"Aliquota fiscale non corretta", InputRules::taxRateAccepted);
    // An empty first coupon date is none.
    if (fields.size() >= std::size_t(FieldCountWithFirstCoupon) && !fields[12].isEmpty())
        line.dataPrimaCedola = check.date(fields[12], u"Data prima cedola non valorizzata",
                                          u"Data prima cedola non corretta");
    // An empty index is a bond that is not linked, wherever the field stands.
    if (fields.size() >= std::size_t(FieldCountWithIndex) && !fields[13].isEmpty()) {
        const QByteArray name = fields[13].toUtf8();
        if (const auto index = indexNameFromText(std::string_view(name.constData(), name.size())))
            line.indicizzazione = indicizzazioneOf(*index);
        else {
            line.indicizzazioneLetta = false;
            check.add(u"Indicizzazione non corretta (HICPxT o FOI)");
        }
    }
    // The base reference index is a HICPxT bond's alone: the FOI bond's base
    // is its issue date's reference index, which the index file gives.
    const bool baseGiven =
        fields.size() >= std::size_t(FieldCountWithBase) && !fields[14].isEmpty();
    if (line.indicizzazione == Indicizzazione::AreaEuro)
        line.indiceBase =
            check.number(baseGiven ? fields[14] : QStringView(), u"Indice base non valorizzato",
                         u"Indice base non corretto", InputRules::baseIndexAccepted);
    else if (baseGiven && line.indicizzazione == Indicizzazione::Italia)
        check.add(u"Indice base non previsto per un titolo FOI");
    else if (baseGiven && line.indicizzazioneLetta)
        check.add(u"Indice base senza indicizzazione");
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

// A first coupon date the bond cannot have. Issue data are an issue price
// other than 0 with its date; an issue field that could not be read has had
// its message, and is not checked against.
void MessageProcessor::checkFirstCoupon(const ParsedLine& line) {
    if (!line.dataPrimaCedola)
        return;
    if (!line.emissioneLetta || (line.prezzoEmissione != 0 && !line.dataEmissione))
        return;
    const std::optional<Date> issue =
        line.prezzoEmissione != 0 ? line.dataEmissione : std::optional<Date>();
    const auto fault =
        firstCouponFault(*line.dataPrimaCedola, issue, line.dataRimborso, line.periodicita);
    if (!fault)
        return;
    FieldChecker check(errCol);
    switch (*fault) {
    case FirstCouponFault::WithoutIssue:
        check.add(u"Data prima cedola senza dati di emissione");
        break;
    case FirstCouponFault::NotAfterIssue:
        check.add(u"Data prima cedola non successiva alla data emissione");
        break;
    case FirstCouponFault::AfterRedemption:
        check.add(u"Data prima cedola maggior data scadenza");
        break;
    case FirstCouponFault::OffCalendar:
        check.add(u"Data prima cedola fuori dal calendario delle cedole");
        break;
    }
}

// The issuer's terms a linked bond keeps: redeemed at par (the euro-area
// bond's capital is repaid revalued, never below par), and a FOI bond's
// coupon and revaluation paid every half-year. A field that could not be
// read has had its message, and is not checked against.
void MessageProcessor::checkIndexation(const ParsedLine& line) {
    if (line.indicizzazione == Indicizzazione::Nessuna)
        return;
    FieldChecker check(errCol);
    if (line.indicizzazione == Indicizzazione::Italia &&
        InputRules::italianLinkedFrequencyFault(line.periodicita))
        check.add(u"Periodicità cedola di un titolo FOI non semestrale");
    if (InputRules::linkedRedemptionFault(line.prezzoRimborso))
        check.add(u"Prezzo rimborso di un titolo indicizzato diverso da 100");
}

// A good line of a refreshing run is bought today: checked again at today's
// date (a bond that has matured since the file was written is refused), then
// priced by the quote service when it has a code. The date follows the price:
// when no answer was taken, the line keeps the file's price and date. A line
// refused at today's date shows today's, the date its message is about.
void MessageProcessor::refreshLine(ParsedLine& line, Lookup& lookup) {
    const std::optional<Date> fileDate = line.dataOperazione;
    line.dataOperazione = today();
    checkDateOrder(line);
    if (!errCol.isEmpty() || line.codice.isEmpty())
        return;
    if (const auto price = lookUpTradePrice(line.codice.toString(), lookup))
        line.prezzoOperazione = *price;
    else
        line.dataOperazione = fileDate;
}

// The last price of an answer taken whole; nothing when the lookup failed,
// and `lookup` tells whether for want of a service that answers, which is no
// fault of the code.
std::optional<double> MessageProcessor::lookUpTradePrice(const QString& code, Lookup& lookup) {
    lookup = Lookup::Failed;
    if (const auto reason = m_budget->givenUp()) {
        lookup = *reason == QuoteBudget::Reason::Unreachable ? Lookup::ServiceUnreachable
                                                             : Lookup::ServiceSilent;
        return std::nullopt;
    }
    if (!m_client)
        m_client = YahooQuotes::makeClient();
    YahooQuotes quotes(*m_client, m_quoteAddress);
    const bool found = quotes.getQuotes(code);
    if (found)
        lookup = Lookup::Done;
    else if (quotes.timedOut())
        lookup = Lookup::ServiceSilent;
    if (const auto& unreachable = quotes.unreachable()) {
        lookup = Lookup::ServiceUnreachable;
        if (m_budget->giveUp())
            m_quoteNotice =
                QStringLiteral("ATTENZIONE: servizio di quotazioni non raggiungibile: ") +
                *unreachable + QStringLiteral("; le righe seguenti non cercano il prezzo on-line");
        return std::nullopt;
    }
    if (m_budget->count(quotes.timedOut()))
        m_quoteNotice =
            QStringLiteral("ATTENZIONE: il servizio di quotazioni non ha risposto a %1 ricerche "
                           "consecutive; le righe seguenti non cercano il prezzo on-line")
                .arg(TimeoutsBeforeGivingUp);
    if (found)
        return quotes.LastPrice();
    return std::nullopt;
}

// The bond holds a whole nominal, a half going to the even neighbour: the
// element shows and the portfolio sums the nominal calculated, and the log
// says that it is not the file's.
void MessageProcessor::roundNominal(ParsedLine& line) {
    const double whole = InputRules::nominalAccepted(line.valoreNominale).value_or(0);
    if (whole == line.valoreNominale)
        return;
    warnings.append(QStringLiteral("ATTENZIONE: valore nominale %1 arrotondato a %2")
                        .arg(numberText(line.valoreNominale), numberText(whole)));
    line.valoreNominale = whole;
}

// The engine called through its typed members: by name, the look-ups would cost
// more than a short bond's calculation. The nominal has been checked to fit,
// and rounded.
// Every input but the fees, never set, is set anew on the line's Bond.
std::optional<MessageProcessor::Results> MessageProcessor::calculateLine(const ParsedLine& line) {
    Bond& bond = m_bond;
    bond.setEventiKept(false);
    bond.setDataEmissione(line.dataEmissione.value_or(Date{}));
    bond.setPrezzoEmissione(line.prezzoEmissione);
    bond.setTassoCedolare(line.tassoPercento / 100);
    bond.setPeriodicita(line.periodicita);
    bond.setDataOperazione(line.dataOperazione.value_or(Date{}));
    bond.setPrezzoOperazione(line.prezzoOperazione);
    bond.setValoreNominale(static_cast<std::int32_t>(line.valoreNominale));
    bond.setDatarimborso(line.dataRimborso.value_or(Date{}));
    bond.setPrezzoRimborso(line.prezzoRimborso);
    bond.setDataPrimaCedola(line.dataPrimaCedola.value_or(Date{}));
    bond.setAliquotaFiscale(line.aliquotaPercento ? *line.aliquotaPercento / 100
                                                  : DefaultAliquotaFiscale);
    bond.setImpostaBollo(m_bolloRun ? *m_bolloRun / 100 : 0.0);
    bond.setIndicizzazione(line.indicizzazione);
    bond.setIndiceBase(line.indiceBase.value_or(0.0));
    bond.setSerieIndici(m_indici && line.indicizzazione != Indicizzazione::Nessuna
                            ? &m_indici->series(indexNameOf(line.indicizzazione))
                            : nullptr);
    bond.setInflazioneAttesa(m_inflazioneRun);
    try {
        bond.Calculate();
    } catch (const CalculationError& error) {
        errCol.append(QStringLiteral("Calcolo non eseguibile: ") +
                      IndexData::failureText(error, m_indici.get()));
        return std::nullopt;
    }
    Results results{RoundHalfEven(bond.controvaloreAcquisto(), 3),
                    RoundHalfEven(bond.RateoCorrenteLordo(), 7),
                    RoundHalfEven(bond.CurrentYield(), 7),
                    RoundHalfEven(bond.CurrentAdjustedYield(), 7),
                    RoundHalfEven(bond.YieldToMaturityLordo(), 7),
                    RoundHalfEven(bond.YieldToMaturityNetto(), 7),
                    RoundHalfEven(bond.TimeToMaturity(), 7),
                    RoundHalfEven(bond.Duration(), 7),
                    RoundHalfEven(bond.DurationM(), 7),
                    RoundHalfEven(bond.YieldToMaturityNettoBorsa(), 7),
                    RoundHalfEven(bond.Convessita(), 7),
                    bond.RendimentoSemplice()
                        ? std::optional(RoundHalfEven(*bond.RendimentoSemplice(), 7))
                        : std::nullopt};
    if (line.indicizzazione != Indicizzazione::Nessuna) {
        results.coefficiente = RoundHalfEven(bond.CoefficienteIndicizzazione(), 5);
        results.ytmRealeLordo = RoundHalfEven(bond.YieldToMaturityRealeLordo(), 7);
        results.ytmRealeNetto = RoundHalfEven(bond.YieldToMaturityRealeNetto(), 7);
        if (const auto projected = bond.IndiciStimati())
            warnings.append(
                QStringLiteral("ATTENZIONE: indici %1 stimati dal %2 al %3 all'inflazione attesa "
                               "del %4 % annuo")
                    .arg(QString::fromUtf8(indexNameText(indexNameOf(line.indicizzazione))),
                         QString::fromStdString(monthText(projected->primo)),
                         QString::fromStdString(monthText(projected->ultimo)),
                         numberText(m_inflazioneRun * 100)));
    }
    if (m_portafoglio)
        m_portafoglio->add(bond, line.valoreNominale, results.controvalore);
    return results;
}

// The inputs as read, then either the results (the first nine, the
// exchange's net yield, the convexity and a bill's simple yield; then the
// lookup's flag, the tax rate when one was named, the first coupon date when
// one was given, a linked bond's index, base, coefficient and real yields, and
// the stamp duty when one is in force, last as ever) or the messages.
// Written as UTF-8 bytes, each field's text escaped only where a character
// needs it.
void MessageProcessor::buildElement(const ParsedLine& line, const std::optional<Results>& results,
                                    Lookup lookup) {
    ElementWriter xml(m_xmlBytes);
    xml.literal("<bond>\r\n");
    xml.text("DescrizioneTitolo", line.descrizione);
    xml.text("CodiceTitolo", line.codice);
    xml.date("DataEmissione", line.dataEmissione);
    xml.number("PrezzoEmissione", line.prezzoEmissione);
    xml.number("TassoCedolare", line.tassoPercento / 100);
    xml.number("PeriodicitaCedola", line.periodicita); // 0 (unread), 1, 2 or 4
    // Today's date of a refreshed line too is in the locale's order, as every other date.
    xml.date("DataOperazione", line.dataOperazione);
    xml.number("PrezzoOperazione", line.prezzoOperazione);
    xml.number("Valorenominale", line.valoreNominale);
    xml.date("DataRimborso", line.dataRimborso);
    xml.number("PrezzoRimborso", line.prezzoRimborso);
    if (results) {
        xml.number("ControvaloreAcquisto", results->controvalore);
        xml.number("RateoCorrenteLordo", results->rateo);
        xml.number("CurrentYield", results->currentYield);
        xml.number("CurrentAdjustedYield", results->adjustedYield);
        xml.number("YieldToMaturityLordo", results->ytmLordo);
        xml.number("YieldToMaturityNetto", results->ytmNetto);
        xml.number("TimeToMaturity", results->timeToMaturity);
        xml.number("Duration", results->duration);
        xml.number("ModifiedDuration", results->modifiedDuration);
        xml.number("YieldToMaturityNettoBorsa", results->ytmNettoBorsa);
        xml.number("Convessita", results->convessita);
        if (results->rendimentoSemplice)
            xml.number("RendimentoSemplice", *results->rendimentoSemplice);
        // A service that is not there is no fault of the code.
        if (lookup == Lookup::Failed)
            xml.literal("<ErroreRicercaDati>Ricerca prezzo fallita; controllare codice "
                        "titolo</ErroreRicercaDati>\r\n");
        else if (lookup == Lookup::ServiceUnreachable)
            xml.literal("<ErroreRicercaDati>Ricerca prezzo non eseguita: servizio di quotazioni "
                        "non raggiungibile</ErroreRicercaDati>\r\n");
        else if (lookup == Lookup::ServiceSilent)
            xml.literal("<ErroreRicercaDati>Ricerca prezzo non riuscita: il servizio di "
                        "quotazioni non ha risposto</ErroreRicercaDati>\r\n");
        if (line.aliquotaPercento)
            xml.number("AliquotaFiscale", *line.aliquotaPercento);
        if (line.dataPrimaCedola)
            xml.date("DataPrimaCedola", line.dataPrimaCedola);
        if (line.indicizzazione != Indicizzazione::Nessuna) {
            xml.literal(line.indicizzazione == Indicizzazione::Italia
                            ? "<Indicizzazione>FOI</Indicizzazione>\r\n"
                            : "<Indicizzazione>HICPxT</Indicizzazione>\r\n");
            if (line.indiceBase)
                xml.number("IndiceBase", *line.indiceBase);
            xml.number("CoefficienteIndicizzazione", results->coefficiente);
            xml.number("YieldToMaturityRealeLordo", results->ytmRealeLordo);
            xml.number("YieldToMaturityRealeNetto", results->ytmRealeNetto);
        }
        if (m_bolloRun)
            xml.number("ImpostaBollo", *m_bolloRun);
    } else {
        xml.literal("<Errori>\r\n");
        // The messages are the program's own texts, with no character to escape.
        for (const QString& message : errCol)
            xml.text("Errore", message);
        xml.literal("</Errori>\r\n");
    }
    xml.literal("</bond>\r\n");
    m_xmlSize = xml.size();
}

} // namespace renditor
