#include "StoredNumber.h"

#include "platform/LocaleText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace renditor {

namespace {

bool isDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

} // namespace

std::optional<double> readStoredNumber(QStringView text) {
    text = text.trimmed();
    const QString locales = DecimalSeparator();
    std::string plain;
    plain.reserve(static_cast<std::size_t>(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        plain.push_back(text[i++] == u'-' ? '-' : '+');
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (isDigit(ch)) {
            plain.push_back(static_cast<char>(ch.unicode()));
            digits = true;
        } else if ((ch == u'.' || ch == u',') && !separator) {
            plain.push_back('.');
            separator = true;
        } else if (!separator && !locales.isEmpty() && text.mid(i).startsWith(locales)) {
            plain.push_back('.');
            separator = true;
            i += locales.size() - 1;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            plain.push_back(static_cast<char>(text[i++].unicode()));
        bool exponent = false;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            plain.push_back(static_cast<char>(text[i].unicode()));
            exponent = true;
        }
        if (!exponent)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // from_chars takes no "+".
    const char* begin = plain.data() + (plain.front() == '+' ? 1 : 0);
    const char* end = plain.data() + plain.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString storedNumberText(double value) {
    QString text = numberText(value);
    for (QChar& ch : text)
        if (!isDigit(ch) && ch != u'-' && ch != u'+' && ch != u'E' && ch != u',')
            ch = u'.';
    return text;
}

} // namespace renditor
