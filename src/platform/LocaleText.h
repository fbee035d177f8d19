#pragma once

#include "common/Date.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Every number and date the program reads from text or writes as text, in the
// user's locale: the default QLocale, which follows the environment unless a
// test sets another.
namespace renditor {

// While one lives, the default locale is taken as it was when it was made,
// instead of being looked up at every conversion: for a burst of them, such as
// one batch line, where the look-up would cost a twentieth of the work.
class LocalePin {
public:
    LocalePin();
    ~LocalePin();
    LocalePin(const LocalePin&) = delete;
    LocalePin& operator=(const LocalePin&) = delete;
};

// The character the locale puts between the integer and the fractional part.
QString DecimalSeparator();

// A number as the user types it: blanks around, a sign, the locale's group
// separator anywhere in the integer part, its decimal separator, an optional
// exponent (1E-05). Empty text, letters, a group separator after the decimal
// separator or a second decimal separator give nothing.
std::optional<double> readNumber(QStringView text);

// A date in the locale's order of day, month and year, separated by the locale's
// date separator or by "/", "-" or "."; day and month of one or two digits; a
// year of four digits or of two (00-29 are the 2000s, 30-99 the 1900s).
std::optional<Date> readDate(QStringView text);

// At most 15 significant digits, no grouping, no trailing zeros, the locale's
// decimal separator; the exponent form (1E-05, 1.5E+15) when the decimal
// exponent is below -4 or above 14.
QString numberText(double value);

// The locale's order and separator with a two-digit day and month and a
// four-digit year (24/07/2006); the zero date, having no day, is "00:00:00".
QString dateText(Date date);

// The three number patterns of the program:
//   "#.###"   up to three decimals, no trailing zeros;
//   "##.##0"  three decimals;
//   "##.#0"   two decimals.
// Halves are rounded away from zero on the value's 15-digit decimal form, there
// is no grouping, and a zero integer part prints no digit (0.25 -> ",250").
QString formatNumber(double value, QStringView pattern);

// "dd/mm/yyyy": day, month and year joined by the locale's date separator.
QString formatDate(Date date);
// "yyyymmddhhmmss" of a local date and time.
QString formatTimestamp(const QDateTime& moment);

Date today();

Date fromQDate(QDate date);

} // namespace renditor
