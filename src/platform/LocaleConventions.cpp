#include "platform/LocaleConventions.h"

#include "platform/LocaleText.h"

namespace renditor {

namespace locale_detail {

namespace {

Conventions build(const QLocale& locale) {
    Conventions c;
    c.locale = locale;
    c.decimal = locale.decimalPoint();
    c.group = locale.groupSeparator();
    c.negative = locale.negativeSign();
    c.positive = locale.positiveSign();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int found = 0;
    std::array<DatePart, 3> order{};
    QString separator;
    bool inSeparator = false, separatorDone = false;
    QChar previous;
    for (QChar ch : format) {
        const bool field = ch == u'd' || ch == u'M' || ch == u'y';
        if (field) {
            if (ch != previous && found < 3) {
                const DatePart part = ch == u'd'   ? DatePart::Day
                                      : ch == u'M' ? DatePart::Month
                                                   : DatePart::Year;
                bool seen = false;
                for (int i = 0; i < found; ++i)
                    seen = seen || order[i] == part;
                if (!seen)
                    order[found++] = part;
            }
            if (inSeparator)
                separatorDone = true;
            inSeparator = false;
        } else if (found >= 1 && !separatorDone) {
            inSeparator = true;
            separator.append(ch);
        }
        previous = ch;
    }
    if (found == 3)
        c.dateOrder = order;
    separator = separator.trimmed();
    // A format that spells the month out (the C locale's "d MMM yyyy") has no
    // numeric separator; the slash is the usual one.
    bool usable = !separator.isEmpty();
    for (QChar ch : separator)
        usable = usable && !ch.isLetterOrNumber();
    c.dateSeparator = usable ? separator : QStringLiteral("/");
    c.decimalUtf8 = c.decimal.toStdString();
    c.dateSeparatorUtf8 = c.dateSeparator.toStdString();
    c.dayMonthYear = c.dateOrder == std::array{DatePart::Day, DatePart::Month, DatePart::Year};
    return c;
}

// Per thread, so that batch workers never share the cache nor the pin count.
thread_local int pinned = 0; // LocalePin objects alive
// While one is alive: the conventions it took, found without a look-up.
thread_local const Conventions* pinnedConventions = nullptr;

const Conventions& lookUpConventions() {
    thread_local Conventions cached = build(QLocale());
    const QLocale current;
    if (cached.locale != current)
        cached = build(current);
    return cached;
}

} // namespace

const Conventions& conventions() {
    if (const Conventions* pinnedNow = pinnedConventions)
        return *pinnedNow;
    return lookUpConventions();
}

} // namespace locale_detail

using namespace locale_detail;

LocalePin::LocalePin() {
    if (pinned++ == 0)
        pinnedConventions = &lookUpConventions(); // up to date before it is pinned
}

LocalePin::~LocalePin() {
    if (--pinned == 0)
        pinnedConventions = nullptr;
}

// The locale's own decimal point: in a locale that writes native digits, the
// first character of 1.23 that is no ASCII digit would be a digit.
QString DecimalSeparator() {
    return conventions().decimal;
}

} // namespace renditor
