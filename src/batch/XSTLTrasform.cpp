#include "XSTLTrasform.h"

#include "platform/PendingFile.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>

namespace renditor {

namespace {

// Network access off; no entity substitution and no DTD loading, which libxslt's
// own defaults would turn on.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// The processors' messages, gathered to explain a failure instead of going to
// the terminal.
QString& collected() {
    static QString text;
    return text;
}

void collect(void* /*context*/, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (collected().size() < 4000)
        collected() += QString::fromUtf8(buffer);
}

void collectStructured(void* /*context*/, xmlErrorPtr error) {
    if (error && error->message && collected().size() < 4000)
        collected() += QString::fromUtf8(error->message);
}

struct Processors {
    Processors() {
        xmlInitParser();
        exsltRegisterAll();
    }
};

QString reason(const QString& what) {
    const QString detail = collected().simplified();
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct StyleFree {
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
struct ContextFree {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct PrefsFree {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// The serialiser's small pieces gathered into large writes, each checked, so
// that a full disk is told by its own reason.
struct ResultWriter {
    static constexpr qsizetype BlockSize = 1 << 20;
    PendingFile& file;
    QByteArray block;
    bool failed = false;

    static int write(void* context, const char* bytes, int size) {
        auto* self = static_cast<ResultWriter*>(context);
        self->block.append(bytes, size);
        if (self->block.size() >= BlockSize && !self->flush())
            return -1;
        return size;
    }
    bool flush() {
        failed = failed || !file.write(block);
        block.clear();
        return !failed;
    }
};

std::optional<QString> saveResult(xmlDoc* result, xsltStylesheet* style, PendingFile& file) {
    ResultWriter writer{file, {}, false};
    writer.block.reserve(ResultWriter::BlockSize + 64 * 1024);
    // The output's encoding, declared here or in an imported stylesheet.
    const xmlChar* encoding = nullptr;
    XSLT_GET_IMPORT_PTR(encoding, style, encoding)
    xmlCharEncodingHandler* encoder = nullptr;
    if (encoding) {
        encoder = xmlFindCharEncodingHandler(reinterpret_cast<const char*>(encoding));
        if (!encoder)
            return reason(QStringLiteral("codifica del risultato sconosciuta"));
        if (xmlStrEqual(BAD_CAST encoder->name, BAD_CAST "UTF-8"))
            encoder = nullptr;
    }
    xmlOutputBuffer* buffer =
        xmlOutputBufferCreateIO(&ResultWriter::write, nullptr, &writer, encoder);
    if (!buffer)
        return reason(QStringLiteral("memoria insufficiente"));
    const bool serialised = xsltSaveResultTo(buffer, result, style) >= 0;
    const bool closed = xmlOutputBufferClose(buffer) >= 0;
    if (!writer.failed)
        writer.flush();
    if (writer.failed)
        return QStringLiteral("scrittura del risultato non riuscita: ") + file.errorString();
    if (!serialised || !closed)
        return reason(QStringLiteral("risultato non serializzabile"));
    if (!file.write("\r\n"))
        return QStringLiteral("scrittura del risultato non riuscita: ") + file.errorString();
    return std::nullopt;
}

// The stylesheet's names in the document's dictionary: an XPath step then
// finds its elements by comparing pointers.
xmlDoc* readSharingNames(const QByteArray& file, xmlDict* dict) {
    xmlParserCtxt* parser = xmlNewParserCtxt();
    if (!parser)
        return nullptr;
    if (dict) {
        xmlDictFree(parser->dict);
        parser->dict = dict;
        xmlDictReference(dict);
    }
    xmlDoc* doc = xmlCtxtReadFile(parser, file.constData(), nullptr, ParseOptions);
    xmlFreeParserCtxt(parser);
    return doc;
}

} // namespace

std::optional<QString> transformDocument(xmlDoc* document, const QString& xslPath,
                                         PendingFile& output, bool processEnds) {
    static Processors processors;
    collected().clear();
    xmlSetGenericErrorFunc(nullptr, collect);
    xmlSetStructuredErrorFunc(nullptr, collectStructured);
    xsltSetGenericErrorFunc(nullptr, collect);

    const QByteArray xslFile = QFile::encodeName(xslPath);

    std::unique_ptr<xmlDoc, DocFree> styleDoc(readSharingNames(xslFile, document->dict));
    if (!styleDoc)
        return reason(QStringLiteral("foglio di stile non leggibile"));
    // On success the stylesheet owns the document.
    std::unique_ptr<xsltStylesheet, StyleFree> style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style)
        return reason(QStringLiteral("foglio di stile non valido"));
    styleDoc.release();

    // Document order by index, not by walking siblings, when node sets are sorted.
    xmlXPathOrderDocElems(document);
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    std::unique_ptr<xsltTransformContext, ContextFree> context(
        xsltNewTransformContext(style.get(), document));
    if (!prefs || !context)
        return reason(QStringLiteral("memoria insufficiente"));
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(prefs.get(), context.get());
    xsltSetCtxtParseOptions(context.get(), ParseOptions);

    std::unique_ptr<xmlDoc, DocFree> result(
        xsltApplyStylesheetUser(style.get(), document, nullptr, nullptr, nullptr, context.get()));
    if (!result || context->state != XSLT_STATE_OK)
        return reason(QStringLiteral("trasformazione non riuscita"));

    // Straight into the file: no copy of the whole result in memory.
    if (const auto error = saveResult(result.get(), style.get(), output))
        return error;
    if (processEnds) {
        // Freeing the result's millions of nodes costs more than the rest of
        // the exit; the stylesheet and the context are small.
        result.release();
    }
    return std::nullopt;
}

std::optional<QString> transformXML(const QString& xmlPath, const QString& xslPath,
                                    const QString& outputPath) {
    static Processors processors;
    collected().clear();
    xmlSetGenericErrorFunc(nullptr, collect);
    xmlSetStructuredErrorFunc(nullptr, collectStructured);
    const QByteArray xmlFile = QFile::encodeName(xmlPath);
    std::unique_ptr<xmlDoc, DocFree> input(xmlReadFile(
        xmlFile.constData(), nullptr, ParseOptions | XML_PARSE_HUGE | XML_PARSE_COMPACT));
    if (!input)
        return reason(QStringLiteral("file XML non leggibile"));

    PendingFile output(outputPath);
    if (!output.open())
        return QStringLiteral("impossibile scrivere %1: %2").arg(outputPath, output.errorString());
    if (const auto error = transformDocument(input.get(), xslPath, output))
        return error;
    if (!output.commit())
        return QStringLiteral("impossibile scrivere %1: %2").arg(outputPath, output.errorString());
    return std::nullopt;
}

} // namespace renditor
