// One batch input line: the element is always well-formed XML, and it carries
// results exactly when the line had no message; the quick field readers agree
// with the lenient ones on every field they accept; the line's bytes decoded
// by the processor give the element of the decoded text.
#include "FuzzSupport.h"

#include "batch/line/MessageProcessor.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"
#include "settings/IndexData.h"

#include <charconv>
#include <libxml/parser.h>
#include <memory>
#include <string>

namespace {
void quiet(void*, const char*, ...) {}

// Both series from 1990 to 2030, rising, so that linked lines are calculated
// as well as refused.
std::shared_ptr<const renditor::IndexData> indexValues() {
    std::string text;
    double value = 80;
    for (int year = 1990; year <= 2030; ++year)
        for (int month = 1; month <= 12; ++month, value *= 1.002) {
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, value,
                                               std::chars_format::fixed, 6);
            for (const char* series : {"HICPxT", "FOI"})
                text += std::string(series) + ';' + std::to_string(year) + '-' +
                        (month < 10 ? "0" : "") + std::to_string(month) + ';' +
                        std::string(digits, written.ptr) + '\n';
        }
    return std::make_shared<const renditor::IndexData>(QStringLiteral("indici.txt"), text);
}

void compareReaders(QStringView field) {
    if (const auto quick = renditor::readPlainDecimal(field)) {
        std::optional<double> lenient;
        if (renditor::readNumber(field))
            lenient = renditor::readNumber(renditor::normalizeDecimal(field.toString()));
        if (quick != lenient)
            fuzz::broken("a plain decimal reads as the lenient reader reads it", field.toString());
    }
    if (const auto quick = renditor::readPlainDate(field))
        if (quick != renditor::readDate(field))
            fuzz::broken("a plain date reads as the lenient reader reads it", field.toString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, quiet);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    fuzz::useLocaleOf(data[0]);
    const QString line = renditor::decodeText(
        QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));

    for (QStringView field : QStringView(line).split(u';'))
        compareReaders(field);

    static const auto indici = indexValues();
    renditor::MessageProcessor processor;
    processor.setIndici(indici);
    processor.createXMLMessage(line, /*updatedata=*/false);
    // The file's bytes as the batch hands them over, to one processor kept
    // from input to input, so that its buffers are not fresh.
    static renditor::MessageProcessor fromFile;
    fromFile.setIndici(indici);
    fromFile.createXMLMessageFromFile(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), false);
    const QString element =
        QString::fromUtf8(processor.XMLbytes().data(), qsizetype(processor.XMLbytes().size()));
    if (fromFile.XMLbytes() != processor.XMLbytes() || fromFile.errCol != processor.errCol)
        fuzz::broken("the file's bytes give the element of their text", element);
    const QByteArray xml = element.toUtf8();
    xmlDoc* doc =
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc)
        fuzz::broken("the element is well-formed XML", element);
    xmlFreeDoc(doc);
    const bool results = element.contains(u"<ControvaloreAcquisto>");
    if (processor.errCol.isEmpty() != results)
        fuzz::broken("results exactly when there is no message", element);
    return 0;
}
