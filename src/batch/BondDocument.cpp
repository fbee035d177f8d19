/*
 * Builds one libxml2 tree with a "bonds" root and hangs each added element under it. An element is
 * first tried with QuickReader, which knows only plain markup and gives up on the rest; what it
 * refuses goes to libxml2's own parser. This works only because a refusal leaves the root
 * untouched, otherwise the second attempt would add to a half-built element. Both ways leave nodes
 * owned by the document, so freeing it frees them too.
 */
#include "BondDocument.h"

#include <QFile>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace renditor {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Empty text counts as blank.
bool isBlank(QByteArrayView text) {
    for (char c : text)
        if (!isBlank(c))
            return false;
    return true;
}

// A text node as the parser makes it with XML_PARSE_COMPACT: a value shorter
// than two pointers lives in the node itself, which libxml2 knows not to free.
xmlNode* newText(xmlDoc* doc, const QByteArray& value) {
    // Made without content, since the content is set by hand below and a first copy would leak.
    xmlNode* text = xmlNewDocTextLen(doc, nullptr, 0);
    if (!text)
        return nullptr;
    // With 8-byte pointers a value of 15 bytes and its closing zero fill the 16 bytes from the
    // properties field on; one of 16 bytes gets its own allocation.
    if (value.size() < qsizetype(2 * sizeof(void*))) {
        text->content = reinterpret_cast<xmlChar*>(&text->properties);
        std::memcpy(text->content, value.constData(), size_t(value.size()));
        text->content[value.size()] = 0;
    } else {
        text->content = xmlStrndup(reinterpret_cast<const xmlChar*>(value.constData()),
                                   int(value.size()));
    }
    return text;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which decodeText checks. For example
// 0x20AC takes the third branch and gives E2 82 AC.
void appendUtf8(QByteArray& out, unsigned code) {
    char bytes[4];
    int n;
    if (code < 0x80) {
        bytes[0] = char(code);
        n = 1;
    } else if (code < 0x800) {
        bytes[0] = char(0xC0 | (code >> 6));
        bytes[1] = char(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        bytes[0] = char(0xE0 | (code >> 12));
        bytes[1] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = char(0x80 | (code & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (code >> 18));
        bytes[1] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = char(0x80 | (code & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

// Character data as a parser reports it: references replaced, line ends
// made LF. False on anything this reader does not know, which the full parser
// then judges.
bool decodeText(QByteArrayView raw, QByteArray& out) {
    out.clear();
    // Most of the work is saved when nothing needs replacing. The '>' is tested too because the
    // loop below refuses it.
    if (raw.indexOf('&') < 0 && raw.indexOf('\r') < 0 && raw.indexOf('>') < 0) {
        out.append(raw);
        return true;
    }
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out += '\n';
            // CR LF gives one LF, and so does a CR alone.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '&') {
            const qsizetype end = raw.indexOf(';', i);
            if (end < 0)
                return false;
            const QByteArrayView name = raw.sliced(i + 1, end - i - 1);
            if (name == "amp")
                out += '&';
            else if (name == "lt")
                out += '<';
            else if (name == "gt")
                out += '>';
            else if (name == "quot")
                out += '"';
            else if (name == "apos")
                out += '\'';
            else if (name.startsWith('#')) {
                bool ok = false;
                const unsigned code = name.startsWith("#x")
                                          ? name.sliced(2).toByteArray().toUInt(&ok, 16)
                                          : name.sliced(1).toByteArray().toUInt(&ok, 10);
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
                    return false;
                appendUtf8(out, code);
            } else
                return false;
            // Stops on the semicolon and lets the loop step past it: for "&amp;" at 0, i becomes 4
            // and then 5.
            i = end;
        } else if (c == '>' || c == 0) {
            // XML forbids "]]>" in character data, so any bare '>' is left to the full parser.
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// Reads the markup the line processor writes: elements without attributes
// holding either text or elements, blanks between them. Builds the element's
// subtree under `parent`, or returns false and leaves `parent` as it was.
class QuickReader {
public:
    QuickReader(xmlDoc* doc, QByteArrayView text) : m_doc(doc), m_text(text) {}

    // Takes exactly one element with optional blanks around it. The element is linked to parent
    // only once the whole text is used up, so every failure before that has just a detached
    // subtree to free.
    bool readInto(xmlNode* parent) {
        skipBlanks();
        if (m_at >= m_text.size())
            return false;
        xmlNode* element = readElement();
        if (!element)
            return false;
        skipBlanks();
        if (m_at != m_text.size()) {
            xmlFreeNode(element);
            return false;
        }
        xmlAddChild(parent, element);
        return true;
    }

private:
    void skipBlanks() {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }

    // At "<": the name up to ">", nothing else inside the tag.
    std::optional<QByteArrayView> tagName(bool closing) {
        // Skips "<" or "</".
        const qsizetype start = m_at + (closing ? 2 : 1);
        const qsizetype end = m_text.indexOf('>', start);
        // Covers both a missing '>', where end is -1, and an empty name.
        if (end <= start)
            return std::nullopt;
        const QByteArrayView name = m_text.sliced(start, end - start);
        // These characters would mean attributes, an empty-element tag, a comment, a processing
        // instruction or a namespace prefix, none of which is handled here. m_at moves only after
        // the name has passed.
        for (char c : name)
            if (isBlank(c) || c == '/' || c == '<' || c == '!' || c == '?' || c == '=' ||
                c == '&' || c == '"' || c == '\'' || c == ':')
                return std::nullopt;
        m_at = end + 1;
        return name;
    }

    // Returns a detached element that the caller must link or free, or null. On failure the
    // children read so far are freed with it.
    xmlNode* readElement() {
        if (m_at >= m_text.size() || m_text[m_at] != '<' || m_at + 1 >= m_text.size() ||
            m_text[m_at + 1] == '/')
            return nullptr;
        const auto name = tagName(false);
        if (!name)
            return nullptr;
        // The name is stored once in the document's dictionary and the node points at it. libxml2
        // does not free names that belong to the dictionary, so the node must stay with this
        // document.
        const xmlChar* interned =
            xmlDictLookup(m_doc->dict, reinterpret_cast<const xmlChar*>(name->data()),
                          int(name->size()));
        xmlNode* element = xmlNewDocNodeEatName(m_doc, nullptr, const_cast<xmlChar*>(interned),
                                                nullptr);
        if (!element)
            return nullptr;
        if (!readContent(element, *name)) {
            xmlFreeNode(element);
            return nullptr;
        }
        return element;
    }

    // Each round takes the text up to the next '<', then either the end tag, which finishes the
    // element, or a child, which is read by recursion.
    bool readContent(xmlNode* element, QByteArrayView name) {
        for (;;) {
            const qsizetype start = m_at;
            const qsizetype next = m_text.indexOf('<', m_at);
            if (next < 0)
                return false;
            const QByteArrayView raw = m_text.sliced(start, next - start);
            m_at = next;
            const bool closing = next + 1 < m_text.size() && m_text[next + 1] == '/';
            // Blanks beside an element are layout; blanks alone are a value.
            const bool layout = isBlank(raw) && (element->children || !closing);
            // In "<a> <b> </b></a>" the first blank is dropped, because a child follows, and the
            // second is kept as the value of b.
            if (!raw.isEmpty() && !layout) {
                // Existing children mean an element came before the text; a tag that is not
                // closing means one comes after.
                if (element->children || !closing)
                    return false; // text mixed with elements: for the parser
                // m_value is reused from one text to the next, which works because newText copies
                // the bytes.
                if (!decodeText(raw, m_value))
                    return false;
                xmlNode* text = newText(m_doc, m_value);
                if (!text)
                    return false;
                xmlAddChild(element, text);
            }
            if (closing) {
                // The end tag must carry the same name as the start tag.
                const auto end = tagName(true);
                return end && *end == name;
            }
            xmlNode* child = readElement();
            if (!child)
                return false;
            xmlAddChild(element, child);
        }
    }

    xmlDoc* m_doc;
    // Only a view: the caller's bytes must stay in place while the reader works.
    QByteArrayView m_text;
    qsizetype m_at = 0;
    QByteArray m_value;
};

} // namespace

BondDocument::BondDocument(const QString& url) {
    m_doc = xmlNewDoc(BAD_CAST "1.0");
    // The dictionary has to exist before the first element is added, since QuickReader looks names
    // up in it. xmlFreeDoc releases it with the tree.
    m_doc->dict = xmlDictCreate();
    m_doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    m_doc->URL = xmlStrdup(BAD_CAST QFile::encodeName(url).constData());
    m_root = xmlNewDocNode(m_doc, nullptr, BAD_CAST "bonds", nullptr);
    xmlDocSetRootElement(m_doc, m_root);
}

BondDocument::~BondDocument() {
    // With m_free unset the tree outlives this object.
    if (m_free)
        xmlFreeDoc(m_doc);
}

bool BondDocument::addQuickly(QByteArrayView element) {
    return QuickReader(m_doc, element).readInto(m_root);
}

bool BondDocument::add(QByteArrayView element) {
    if (addQuickly(element))
        return true;
    xmlNode* nodes = nullptr;
    // Parsed in the context of the root, which yields a list of detached sibling nodes instead of
    // a document of its own.
    if (xmlParseInNodeContext(m_root, element.data(), int(element.size()),
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT,
                              &nodes) != XML_ERR_OK) {
        xmlFreeNodeList(nodes);
        return false;
    }
    while (nodes) {
        // Read before the node is moved, since unlinking clears its next pointer.
        xmlNode* next = nodes->next;
        xmlUnlinkNode(nodes);
        // Blank text around the element is layout and is not added under the root.
        if (xmlNodeIsText(nodes) && xmlIsBlankNode(nodes))
            xmlFreeNode(nodes);
        else
            xmlAddChild(m_root, nodes);
        nodes = next;
    }
    return true;
}

} // namespace renditor
