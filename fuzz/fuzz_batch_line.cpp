// One batch input line: the element is always well-formed XML, and it carries
// results exactly when the line had no message; the quick field readers agree
// with the lenient ones on every field they accept; the line's bytes decoded
// by the processor give the element of the decoded text.
#include "FuzzSupport.h"

#include "batch/line/MessageProcessor.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <libxml/parser.h>

namespace {
void quiet(void*, const char*, ...) {}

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

    renditor::MessageProcessor processor;
    processor.createXMLMessage(line, /*updatedata=*/false);
    // The file's bytes as the batch hands them over, to one processor kept
    // from input to input, so that its buffers are not fresh.
    static renditor::MessageProcessor fromFile;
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
