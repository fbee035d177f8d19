#include "platform/LocaleConventions.h"

#include "platform/LocaleText.h"

#include <memory>
#include <new>
#include <pthread.h>
#include <system_error>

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

// The thread's cache, freed when the thread ends by a key of the thread
// library. Not a thread_local object with a destructor: glibc takes memory to
// register such a destructor at the object's first use on a thread, and ends
// the process when it cannot have it, as on a batch worker whose run is out of
// memory. Setting a key's value takes none, or fails with an error; a cache
// that cannot be built is a bad_alloc the run handles.
thread_local Conventions* cached = nullptr;

void freeCache(void* conventions) {
    cached = nullptr; // a later use on the ending thread builds another
    delete static_cast<Conventions*>(conventions);
}

pthread_key_t cacheKey() {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (const int error = ::pthread_key_create(&made, freeCache))
            throw std::system_error(error, std::generic_category(), "pthread_key_create");
        return made;
    }();
    return key;
}

const Conventions& lookUpConventions() {
    const QLocale current;
    if (!cached) {
        auto built = std::make_unique<Conventions>(build(current));
        if (::pthread_setspecific(cacheKey(), built.get()) != 0)
            throw std::bad_alloc();
        cached = built.release();
    } else if (cached->locale != current) {
        *cached = build(current);
    }
    return *cached;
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
