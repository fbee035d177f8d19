// The readers of numbers and dates under an Italian and an English locale: a
// number read is finite and reads back from its own text; a date read reads
// back from its own text as the same day.
#include "FuzzSupport.h"

#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    fuzz::useLocaleOf(data[0]);
    const QString text =
        renditor::decodeText(QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));

    if (const auto number = renditor::readNumber(text)) {
        if (!std::isfinite(*number))
            fuzz::broken("numbers are finite", text);
        // 15 significant digits cannot carry the extremes of the range back.
        const double magnitude = std::fabs(*number);
        if (magnitude == 0 || (magnitude > 1e-300 && magnitude < 1e300)) {
            const QString written = renditor::numberText(*number);
            const auto back = renditor::readNumber(written);
            if (!back || std::fabs(*back - *number) > 1e-14 * magnitude)
                fuzz::broken("a number reads back from its text", text + QStringLiteral(" -> ") + written);
        }
    }
    if (const auto date = renditor::readDate(text)) {
        const QString written = renditor::dateText(*date);
        const auto back = renditor::readDate(written);
        if (!back || *back != *date)
            fuzz::broken("a date reads back from its text", text + QStringLiteral(" -> ") + written);
    }
    return 0;
}
