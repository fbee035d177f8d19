/*
 * Converts Qt's dates and times to a digits-only stamp or a Date.
 */
#include "platform/LocaleText.h"

namespace renditor {

QString formatTimestamp(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

Date fromQDate(QDate date) {
    if (!date.isValid())
        return Date{};
    // Day 0 is 30 December 1899: 1 January 1900 gives 2.
    return Date::fromSerial(
        static_cast<std::int32_t>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

} // namespace renditor
