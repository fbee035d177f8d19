#pragma once

#include "engine/Bond.h"
#include "settings/IndexData.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QNetworkAccessManager;

namespace renditor {

class Portafoglio;

// Turns one line of the batch input file, eleven fields separated by ";" and
// an optional twelfth (the bond's withholding-tax rate in percent), thirteenth
// (its first coupon date), fourteenth (the index of an inflation-linked bond,
// HICPxT or FOI) and fifteenth (a HICPxT bond's base reference index), into
// one <bond> XML element: the fields checked, the bond calculated when every
// check passed, the results or the messages written into the element.
//
// One object serves a whole run: the quote lookups of its lines share one
// network client and one budget of lookups that time out.
class MessageProcessor {
public:
    // After this many lookups in a row that time out, the service is taken for
    // unreachable and the remaining lines of the run are not looked up; so too
    // after the first lookup that finds no service (refused, name unknown).
    static constexpr int TimeoutsBeforeGivingUp = 3;

    MessageProcessor();
    ~MessageProcessor();
    MessageProcessor(const MessageProcessor&) = delete;
    MessageProcessor& operator=(const MessageProcessor&) = delete;

    // The messages of the last line, in the order the checks ran; empty when
    // the line was good.
    QStringList errCol;
    // What the last line's calculation took otherwise than the line gave it
    // (a nominal rounded to a whole number), each a warning for the log;
    // empty on a line with errors.
    QStringList warnings;

    // What the batch XML file holds before the first element and after the last.
    QString XMLHeader() const;
    QString XMLTail() const;
    // The last line's <bond> element in UTF-8, as the XML file holds it: what
    // a run writes, without a conversion from UTF-16. Valid until the next line.
    std::string_view XMLbytes() const { return {m_xmlBytes.data(), m_xmlSize}; }

    // `updatedata`: the run refreshes trade prices online, and then calculates
    // every good line at today's date.
    void createXMLMessage(const QString& MessaggioInput, bool updatedata);
    // A line as the input file holds it, UTF-8 or else Windows-1252 (decodeText),
    // decoded into a buffer kept from line to line.
    void createXMLMessageFromFile(std::string_view fileLine, bool updatedata);

    // The run's withholding-tax rate in percent (0 to 100), for the lines that
    // carry none of their own. Without one the rate is 12.5 % and the elements
    // carry no <AliquotaFiscale>. Throws std::invalid_argument out of range.
    void setAliquotaFiscale(std::optional<double> percent);

    // The run's stamp duty in percent a year (0 to 5); nothing or 0 charges
    // none and the elements carry no <ImpostaBollo>. Throws
    // std::invalid_argument out of range.
    void setImpostaBollo(std::optional<double> percent);

    // The run's yearly inflation in percent (-50 to 50) that linked bonds'
    // index series are projected at; nothing is DefaultAssumedInflation.
    // Throws std::invalid_argument out of range.
    void setInflazioneAttesa(std::optional<double> percent);

    // The run's index file, read once, which linked bonds take their index
    // values from; nullptr (the default) is a run with none.
    void setIndici(std::shared_ptr<const IndexData> indici) { m_indici = std::move(indici); }

    // The quote service's address, for the lookups of `updatedata`; without one
    // YahooQuotes::DefaultAddress.
    void setQuoteAddress(const QString& address) { m_quoteAddress = address; }

    // Once in a run, after the line on which the quote service was given up:
    // the reason, for the run's log. Nothing otherwise.
    std::optional<QString> takeQuoteNotice();

    // For the processors of a run's worker threads: the run's settings (the
    // tax rate, the stamp duty, the inflation, the index file, the quote
    // service's address) taken from `run`, and the quote time-outs counted with its own,
    // so that the run gives up once, as on one thread.
    void followRun(const MessageProcessor& run);

    // Every good line's bond is added to `portafoglio` from now on; nullptr: none.
    // Not taken by followRun: each worker adds to one of its own.
    void setPortafoglio(Portafoglio* portafoglio) { m_portafoglio = portafoglio; }

private:
    struct ParsedLine;
    struct Results;
    // The count of time-outs in a row and the giving up: safe to share.
    class QuoteBudget;

    void readFields(std::span<const QStringView> fields, ParsedLine& line);
    void checkDateOrder(const ParsedLine& line);
    void checkFirstCoupon(const ParsedLine& line);
    void checkIndexation(const ParsedLine& line);
    // How a line's quote lookup went, as its element says: a price taken; no
    // answer taken; no service at the address; a service that did not answer
    // in time, or was given up for that.
    enum class Lookup { Done, Failed, ServiceUnreachable, ServiceSilent };
    void refreshLine(ParsedLine& line, Lookup& lookup);
    std::optional<double> lookUpTradePrice(const QString& code, Lookup& lookup);
    void roundNominal(ParsedLine& line);
    std::optional<Results> calculateLine(const ParsedLine& line);
    void buildElement(const ParsedLine& line, const std::optional<Results>& results, Lookup lookup);

    QString m_line;         // a file line decoded, its capacity kept
    std::string m_xmlBytes; // never shrinks: the element is its first m_xmlSize bytes
    std::size_t m_xmlSize = 0;
    Bond m_bond; // every line's, its flows' capacity kept likewise
    std::optional<double> m_aliquotaRun;
    std::optional<double> m_bolloRun;                 // above 0 when set
    double m_inflazioneRun = DefaultAssumedInflation; // a fraction
    std::shared_ptr<const IndexData> m_indici;
    QString m_quoteAddress;
    std::unique_ptr<QNetworkAccessManager> m_client; // made at the first lookup
    std::shared_ptr<QuoteBudget> m_budget;
    std::optional<QString> m_quoteNotice;
    Portafoglio* m_portafoglio = nullptr;
};

} // namespace renditor
