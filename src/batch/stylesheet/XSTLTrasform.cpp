#include "XSTLTrasform.h"

#include "platform/PendingFile.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <locale.h>
#include <memory>
#include <new>
#include <vector>

namespace renditor {

namespace {

// Network access off; no entity substitution and no DTD loading, which libxslt's
// own defaults would turn on. Every document goes through these, stylesheets
// imported or included and documents read by document() alike.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// Nested template calls and live variables a transformation may reach: libxslt's
// own defaults, stated here so that no other user of the library can raise them.
// A stylesheet that loops forever must recurse without end in XSLT 1.0, so it
// stops here instead of exhausting the stack.
constexpr int MaxTemplateDepth = 3000;
constexpr int MaxVariables = 15000;

// The processors' messages, gathered to explain a failure instead of going to
// the terminal.
QString& collected() {
    static QString text;
    return text;
}

// Set when a processor ran out of memory: the run then ends as out of memory,
// not as a stylesheet's fault.
bool& memoryExhausted() {
    static bool exhausted = false;
    return exhausted;
}

// Called from the processors' C code, which no exception may cross.
void append(const char* text) noexcept {
    try {
        if (collected().size() < 4000)
            collected() += QString::fromUtf8(text);
    } catch (...) {
        memoryExhausted() = true;
    }
}

void collect(void* /*context*/, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // libxml2's words and libxslt's, for memory that ran out.
    for (const char* words : {"memory allocation failed", "malloc failed", "out of memory"})
        if (strcasestr(buffer, words))
            memoryExhausted() = true;
    append(buffer);
}

void collectStructured(void* /*context*/, xmlErrorPtr error) {
    if (error && error->code == XML_ERR_NO_MEMORY)
        memoryExhausted() = true;
    if (error && error->message)
        append(error->message);
}

// `sentence` with `value` (UTF-8) for its %1; called from the processors'
// callbacks, which no exception may cross.
void note(const char16_t* sentence, const char* value) noexcept {
    try {
        if (collected().size() < 4000)
            collected() += QString::fromUtf16(sentence).arg(QString::fromUtf8(value)) + u' ';
    } catch (...) {
        memoryExhausted() = true;
    }
}

// A URI naming a local file: no scheme but "file:". Anything else, an
// address libxml2 could fetch among them, is refused before it is opened.
bool isLocal(const xmlChar* uri) {
    const char* text = reinterpret_cast<const char*>(uri);
    const char* p = text;
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
               *p == '+' || *p == '-' || *p == '.')
            ++p;
        if (*p == ':')
            return p - text == 4 && qstrnicmp(text, "file", 4) == 0;
    }
    return true;
}

void noteRefusedRead(const char* uri) {
    note(u"lettura di %1 rifiutata: sono ammessi solo file locali.", uri);
}

xsltDocLoaderFunc builtInLoader = nullptr;

// Every stylesheet, import, include and document() passes here: only local
// files, and always with the safe options whatever libxslt asks for.
xmlDocPtr localOnlyLoader(const xmlChar* uri, xmlDictPtr dict, int /*options*/, void* context,
                          xsltLoadType type) {
    if (!uri)
        return nullptr;
    if (!isLocal(uri)) {
        noteRefusedRead(reinterpret_cast<const char*>(uri));
        return nullptr;
    }
    return builtInLoader(uri, dict, ParseOptions, context, type);
}

int refuseNetwork(xsltSecurityPrefs*, xsltTransformContext*, const char* value) {
    noteRefusedRead(value);
    return 0;
}

int refuseWriting(xsltSecurityPrefs*, xsltTransformContext*, const char* value) {
    note(u"scrittura di %1 rifiutata: un foglio di stile non scrive file.", value);
    return 0;
}

// Forbidden to every stylesheet, while it is compiled (imports, includes) as
// while it runs.
xsltSecurityPrefs* safePreferences() {
    static xsltSecurityPrefs* const prefs = [] {
        xsltSecurityPrefs* p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, refuseNetwork);
        for (xsltSecurityOption option :
             {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(p, option, refuseWriting);
        return p;
    }();
    return prefs;
}

struct Processors {
    Processors() {
        xmlInitParser();
        exsltRegisterAll();
        if (!builtInLoader)
            builtInLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(localOnlyLoader);
        xsltSetDefaultSecurityPrefs(safePreferences());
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

using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using StylePtr = std::unique_ptr<xsltStylesheet, StyleFree>;
using ContextPtr = std::unique_ptr<xsltTransformContext, ContextFree>;

// The stylesheet and all it imports or includes, read and compiled under the
// safe loader and preferences. Nothing when any of them fails. With `dict`, the
// dictionary of the document it will read, its names are that document's
// strings, and an XPath step finds its elements by comparing pointers.
StylePtr loadStylesheet(const QString& xslPath, QString* failure, xmlDict* dict = nullptr) {
    const QByteArray file = QFile::encodeName(xslPath);
    DocPtr doc(
        localOnlyLoader(BAD_CAST file.constData(), dict, ParseOptions, nullptr, XSLT_LOAD_START));
    if (!doc) {
        *failure = reason(QStringLiteral("foglio di stile non leggibile"));
        return nullptr;
    }
    // On success the stylesheet owns the document.
    StylePtr style(xsltParseStylesheetDoc(doc.get()));
    if (!style || style->errors > 0) {
        *failure = reason(QStringLiteral("foglio di stile non valido"));
        if (style)
            doc.release();
        return nullptr;
    }
    doc.release();
    return style;
}

// A transformation context that reads only local files, writes none, stops a
// runaway recursion and holds `parameters` as plain strings.
ContextPtr prepareTransform(xsltStylesheet* style, xmlDoc* input,
                            const QList<StylesheetParameter>& parameters) {
    ContextPtr context(xsltNewTransformContext(style, input));
    if (!context)
        return nullptr;
    xsltSetCtxtSecurityPrefs(safePreferences(), context.get());
    xsltSetCtxtParseOptions(context.get(), ParseOptions);
    context->maxTemplateDepth = MaxTemplateDepth;
    context->maxTemplateVars = MaxVariables;

    std::vector<QByteArray> texts;
    texts.reserve(std::size_t(parameters.size()) * 2);
    for (const StylesheetParameter& parameter : parameters) {
        texts.push_back(parameter.name.toUtf8());
        texts.push_back(parameter.value.toUtf8());
    }
    std::vector<const char*> list;
    for (const QByteArray& text : texts)
        list.push_back(text.constData());
    list.push_back(nullptr);
    if (xsltQuoteUserParams(context.get(), list.data()) != 0)
        return nullptr;
    return context;
}

QString transformFailure() {
    if (collected().contains(u"infinite template recursion")) {
        const QString limit =
            collected().contains(u"maxTemplateVars")
                ? QStringLiteral("più di %1 variabili attive").arg(MaxVariables)
                : QStringLiteral("più di %1 livelli di modelli annidati").arg(MaxTemplateDepth);
        return QStringLiteral("trasformazione interrotta: %1 (ricorsione senza fine?)").arg(limit);
    }
    return reason(QStringLiteral("trasformazione non riuscita"));
}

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

// Straight into the file, in the encoding the stylesheet declares: no copy of
// the whole result in memory.
std::optional<QString> saveResult(xmlDoc* result, xsltStylesheet* style, PendingFile& file) {
    ResultWriter writer{file, {}, false};
    writer.block.reserve(ResultWriter::BlockSize + 64 * 1024);
    // Declared here or in an imported stylesheet.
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
    if (!writer.flush())
        return QStringLiteral("scrittura del risultato non riuscita: ") + file.errorString();
    if (!serialised || !closed)
        return reason(QStringLiteral("risultato non serializzabile"));
    if (!file.write("\r\n"))
        return QStringLiteral("scrittura del risultato non riuscita: ") + file.errorString();
    return std::nullopt;
}

void startCollecting() {
    static Processors processors;
    collected().clear();
    memoryExhausted() = false;
    xmlSetGenericErrorFunc(nullptr, collect);
    xmlSetStructuredErrorFunc(nullptr, collectStructured);
    xsltSetGenericErrorFunc(nullptr, collect);
}

// libxml2 writes the numbers a stylesheet computes (1 div 4, a coordinate of
// the chart) with the C library's printf, which follows the locale Qt took
// from the environment: under Italian 0.25 came out as "0,25", which XPath
// then reads back as NaN. On this thread, for as long as it lives, numbers
// follow the C locale; everything else stays as it was.
class ClassicNumbers {
public:
    ClassicNumbers()
        : m_classic(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))),
          m_previous(m_classic ? uselocale(m_classic) : nullptr) {}
    ~ClassicNumbers() {
        if (m_classic) {
            uselocale(m_previous);
            freelocale(m_classic);
        }
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t m_classic;
    locale_t m_previous;
};

std::optional<QString> applyAndSave(xsltStylesheet* style, xmlDoc* document, PendingFile& output,
                                    const QList<StylesheetParameter>& parameters,
                                    bool processEnds) {
    const ClassicNumbers classicNumbers;
    const ContextPtr context = prepareTransform(style, document, parameters);
    if (!context)
        return reason(QStringLiteral("parametri del foglio di stile non validi"));
    // Document order by index, not by walking siblings, when node sets are sorted.
    xmlXPathOrderDocElems(document);
    DocPtr result(
        xsltApplyStylesheetUser(style, document, nullptr, nullptr, nullptr, context.get()));
    if (!result || context->state != XSLT_STATE_OK)
        return transformFailure();
    if (const auto error = saveResult(result.get(), style, output))
        return error;
    if (processEnds) {
        // Freeing the result's millions of nodes costs more than the rest of
        // the exit; the stylesheet and the context are small.
        result.release();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> transformDocument(xmlDoc* document, const QString& xslPath,
                                         PendingFile& output,
                                         const QList<StylesheetParameter>& parameters,
                                         bool processEnds) {
    startCollecting();
    QString failure;
    const StylePtr style = loadStylesheet(xslPath, &failure, document->dict);
    if (!style)
        return failure;
    auto error = applyAndSave(style.get(), document, output, parameters, processEnds);
    if (error && memoryExhausted())
        throw std::bad_alloc();
    return error;
}

} // namespace renditor
