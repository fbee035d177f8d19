/*
 * Reads the text of an index file, one SERIE;AAAA-MM;VALORE record a line, into series of monthly
 * values. ParseIndexFile cuts the text into lines and fields, and readMonth and readValue return
 * either the value or the Italian reason for refusing it. A bad line is recorded with its number
 * and skipped, so the good lines around it still count and one pass reports the refusals of the
 * whole file.
 */
#include "engine/IndexFile.h"

#include <charconv>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace renditor {

namespace {

// The carriage return counts as a blank, so files with Windows line ends read the same.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r\f\v";
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text is not a number, which is what makes readValue refuse "118." with nothing after the
// separator.
bool allDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c))
            return false;
    return !text.empty();
}

// Expects digits only and does not guard against overflow; its callers pass two or four.
int wholeNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = 10 * value + (c - '0');
    return value;
}

// A month or the reason it is none.
std::variant<Month, std::string> readMonth(std::string_view text) {
    const std::string shown(text);
    // The length is tested first, so text[4] exists. A month must have two digits: "2024-3" is
    // refused.
    if (text.size() != 7 || text[4] != '-' || !allDigits(text.substr(0, 4)) ||
        !allDigits(text.substr(5)))
        return "mese non nel formato AAAA-MM: " + shown;
    const Month month{wholeNumber(text.substr(0, 4)), wholeNumber(text.substr(5))};
    if (month.month < 1 || month.month > 12)
        return "mese " + std::to_string(month.month) + " inesistente: " + shown;
    if (month.year < Date::MinYear)
        return "anno " + std::string(text.substr(0, 4)) + " fuori dall'intervallo " +
               std::to_string(Date::MinYear) + "-" + std::to_string(Date::MaxYear);
    return month;
}

// A positive value with "." or "," before its decimals, or the reason it is none.
std::variant<double, std::string> readValue(std::string_view text) {
    const std::string shown(text);
    std::string plain(text);
    // A minus sign is let through here so that "-3" is refused as not positive rather than as not
    // a number.
    std::size_t i = plain.starts_with('-') ? 1 : 0;
    const std::size_t wholeStart = i;
    while (i < plain.size() && isDigit(plain[i]))
        ++i;
    bool wellFormed = i > wholeStart;
    if (wellFormed && i < plain.size()) {
        const bool separator = plain[i] == '.' || plain[i] == ',';
        plain[i] = '.';
        // Only one separator is possible: in "1.234,5" the rest after the point is "234,5", not
        // all digits, so thousands marks are refused.
        wellFormed = separator && allDigits(std::string_view(plain).substr(i + 1));
    }
    double value = 0.0;
    if (!wellFormed ||
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed)
                .ptr != plain.data() + plain.size())
        return "valore non numerico: " + shown;
    if (!(value > 0))
        return "valore non positivo: " + shown;
    if (value > MaxIndexValue)
        return "valore fuori scala: " + shown;
    return value;
}

} // namespace

std::string refusalText(const IndexFileRefusal& refusal) {
    return "riga " + std::to_string(refusal.line) + ": " + refusal.reason;
}

IndexFile ParseIndexFile(std::string_view text) {
    IndexFile file;
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    // Where each month was given first, to name it when a line repeats it.
    std::map<std::pair<IndexName, int>, int> givenAt;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so a refusal gives the number an editor shows.
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        auto refuse = [&](std::string reason) {
            file.refusals.push_back({number, std::move(reason)});
        };

        std::string_view fields[3];
        std::size_t count = 0;
        // Counting goes on past the third field, without storing, so that the message can tell how
        // many there were. The break skips the last increment, which ++count below makes up: three
        // fields leave the loop with count 2.
        for (std::size_t start = 0;; ++count) {
            const std::size_t semicolon = line.find(';', start);
            if (count < 3)
                fields[count] = trimmed(line.substr(start, semicolon - start));
            if (semicolon == std::string_view::npos)
                break;
            start = semicolon + 1;
        }
        if (++count != 3) {
            refuse("attesi 3 campi SERIE;AAAA-MM;VALORE, trovati " + std::to_string(count));
            continue;
        }
        const std::optional<IndexName> name = indexNameFromText(fields[0]);
        if (!name) {
            refuse("serie sconosciuta: " + std::string(fields[0]) + " (attese HICPxT o FOI)");
            continue;
        }
        const auto month = readMonth(fields[1]);
        if (const auto* reason = std::get_if<std::string>(&month)) {
            refuse(*reason);
            continue;
        }
        const auto value = readValue(fields[2]);
        if (const auto* reason = std::get_if<std::string>(&value)) {
            refuse(*reason);
            continue;
        }
        const Month m = std::get<Month>(month);
        // Reached only once the whole line is valid, so a refused line does not claim its month
        // and a later correct one is accepted. Between two valid lines the first wins.
        const auto [first, added] = givenAt.try_emplace({*name, m.ordinal()}, number);
        if (!added) {
            refuse("mese " + monthText(m) + " della serie " + std::string(indexNameText(*name)) +
                   " già dato alla riga " + std::to_string(first->second));
            continue;
        }
        file.series(*name).add(m, std::get<double>(value));
    }
    return file;
}

} // namespace renditor
