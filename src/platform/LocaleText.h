#pragma once

#include "common/Date.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Every number and date the program reads from text or writes as text, in the
// user's locale: the default QLocale, which follows the environment unless a
// test sets another. One interface; its parts live in files of their own:
//   LocaleConventions.cpp  the locale's conventions, cached per thread, and LocalePin;
//   LocaleReading.cpp      the lenient readers, for text as the user types it;
//   PlainReading.cpp       the fast readers, for the shapes a batch file nearly always holds;
//   LocaleText.cpp         the writers of numbers and dates, as QString and as bytes;
//   NumberPattern.cpp      the three number patterns of the windows and the report;
//   QtDates.cpp            the glue to QDate and QDateTime.
namespace renditor {

// While one lives, the default locale is taken as it was when it was made,
// instead of being looked up at every conversion: for a burst of them, such as
// one batch line, where the look-up would cost a twentieth of the work. The
// conventions are kept per thread, and a pin holds only for its own thread.
class LocalePin {
public:
    LocalePin();
    ~LocalePin();
    LocalePin(const LocalePin&) = delete;
    LocalePin& operator=(const LocalePin&) = delete;
};

// The character the locale puts between the integer and the fractional part
// (QLocale::decimalPoint): "," in Italian, "." in English and Bengali, U+066B
// in Arabic and Persian. The numbers written keep ASCII digits in every locale.
QString DecimalSeparator();

// A number as the user types it: blanks around, a sign, the locale's group
// separator anywhere in the integer part, its decimal separator, an optional
// exponent (1E-05). Empty text, letters, a group separator after the decimal
// separator or a second decimal separator give nothing.
std::optional<double> readNumber(QStringView text);

// The text with "." and "," both made the locale's decimal separator, for a
// field that may have been written under either convention (a batch line, a
// quote, an option): readNumber then takes either mark as the decimal point,
// in every locale, whatever its own separators.
QString normalizeDecimal(QString text);

// A date in the locale's order of day, month and year, separated by the locale's
// date separator or by "/", "-" or "."; day and month of one or two digits; a
// year of four digits or of two (00-29 are the 2000s, 30-99 the 1900s).
std::optional<Date> readDate(QStringView text);

// Fast readers for the shapes a batch file nearly always holds, giving nothing
// for any other text, which the lenient readers then judge:
//  - digits with at most one "." or "," between digits and an optional leading
//    "-": the value with the mark taken as the decimal point, as readNumber
//    gives it after normalizeDecimal, in every locale;
//  - "dd/mm/yyyy" in a locale that puts the day first and the year last: what
//    readDate gives.
std::optional<double> readPlainDecimal(QStringView text);
std::optional<Date> readPlainDate(QStringView text);

// "yyyy-mm-dd" (ISO 8601), the one date text that reads alike in every locale;
// nothing for any other text.
std::optional<Date> readIsoDate(QStringView text);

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

// The texts of numberText and dateText appended to `out` in UTF-8, for output
// written as bytes.
void appendNumberText(std::string& out, double value);
void appendDateText(std::string& out, Date date);

// The same texts of numberText and dateText written at `out`, for output built
// at a cursor: `out` has room for numberTextBound() or dateTextBound() bytes,
// which depend on the locale's separators. They return the end of the text.
std::size_t numberTextBound();
std::size_t dateTextBound();
char* writeNumberText(char* out, double value);
char* writeDateText(char* out, Date date);
// "yyyymmddhhmmss" of a local date and time.
QString formatTimestamp(const QDateTime& moment);

Date fromQDate(QDate date);

} // namespace renditor
