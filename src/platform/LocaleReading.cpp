#include "platform/LocaleText.h"

#include "platform/LocaleConventions.h"

#include <charconv>
#include <cmath>
#include <string>

namespace renditor {

using namespace locale_detail;

namespace {

bool isAsciiDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

} // namespace

std::optional<double> readNumber(QStringView text) {
    const Conventions& c = conventions();
    text = text.trimmed();
    std::string plain;
    plain.reserve(static_cast<std::size_t>(text.size()) + 2);
    qsizetype i = 0;
    auto startsWith = [&](const QString& token) {
        return !token.isEmpty() && text.mid(i).startsWith(token);
    };
    if (i < text.size() && (text[i] == u'-' || startsWith(c.negative))) {
        plain.push_back('-');
        i += text[i] == u'-' ? 1 : c.negative.size();
    } else if (i < text.size() && (text[i] == u'+' || startsWith(c.positive))) {
        i += text[i] == u'+' ? 1 : c.positive.size();
    }
    bool digits = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i])) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            digits = true;
        } else if (startsWith(c.decimal)) {
            break;
        } else if (startsWith(c.group)) {
            i += c.group.size() - 1;
        } else {
            break;
        }
    }
    if (startsWith(c.decimal)) {
        i += c.decimal.size();
        plain.push_back('.');
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            plain.push_back(static_cast<char>(text[i++].unicode()));
        bool exponentDigits = false;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            exponentDigits = true;
        }
        if (!exponentDigits)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value == 0.0 ? 0.0 : value; // no negative zero
}

QString normalizeDecimal(QString text) {
    const QString& separator = conventions().decimal;
    return text.replace(u'.', separator).replace(u',', separator);
}

std::optional<Date> readDate(QStringView text) {
    const Conventions& c = conventions();
    text = text.trimmed();
    std::array<int, 3> number{};
    std::array<int, 3> width{};
    qsizetype i = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i < text.size() && (text[i] == u'/' || text[i] == u'-' || text[i] == u'.'))
                ++i;
            else if (text.mid(i).startsWith(c.dateSeparator))
                i += c.dateSeparator.size();
            else
                return std::nullopt;
        }
        for (; i < text.size() && isAsciiDigit(text[i]) && width[part] < 5; ++i) {
            number[part] = number[part] * 10 + (text[i].unicode() - u'0');
            ++width[part];
        }
    }
    if (i != text.size())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int part = 0; part < 3; ++part) {
        const int w = width[part];
        switch (c.dateOrder[part]) {
        case DatePart::Day:
            if (w < 1 || w > 2)
                return std::nullopt;
            day = number[part];
            break;
        case DatePart::Month:
            if (w < 1 || w > 2)
                return std::nullopt;
            month = number[part];
            break;
        case DatePart::Year:
            if (w == 2)
                year = number[part] + (number[part] < 30 ? 2000 : 1900);
            else if (w == 4)
                year = number[part];
            else
                return std::nullopt;
            break;
        }
    }
    return Date::fromYmd(year, month, day);
}

} // namespace renditor
