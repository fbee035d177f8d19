#include "BondDocument.h"

#include <QFile>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <new>

namespace renditor {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(const char* from, const char* to) {
    for (; from < to; ++from)
        if (!isBlank(*from))
            return false;
    return true;
}

// A node made and linked the cheap way: millions are made per run, and the
// general calls spend more on checks that cannot fail here than on the node.
// From the arena, or from libxml2's allocator for a node that a stylesheet's
// xsl:strip-space may free.
xmlNode* newNode(NodeArena* arena, xmlDoc* doc, xmlNode* parent, xmlElementType type,
                 const xmlChar* name) {
    auto* node =
        static_cast<xmlNode*>(arena ? arena->take(sizeof(xmlNode)) : xmlMalloc(sizeof(xmlNode)));
    if (!node)
        return nullptr;
    std::memset(node, 0, sizeof(xmlNode));
    node->type = type;
    node->name = name;
    node->doc = doc;
    node->parent = parent;
    if (parent->last) {
        node->prev = parent->last;
        parent->last->next = node;
    } else {
        parent->children = node;
    }
    parent->last = node;
    return node;
}

// A text node as the parser makes it with XML_PARSE_COMPACT: a value shorter
// than two pointers lives in the node itself, which libxml2 knows not to free.
bool addTextNode(NodeArena& arena, xmlDoc* doc, xmlNode* parent, const char* value,
                 qsizetype size) {
    // The name libxml2 gives every text node, which it compares by address.
    static const xmlChar* const textName = [] {
        xmlNode* sample = xmlNewText(BAD_CAST "");
        const xmlChar* name = sample->name;
        xmlFreeNode(sample);
        return name;
    }();
    // Blanks alone are what xsl:strip-space removes, with xmlFreeNode.
    const bool blank = isBlank(value, value + size);
    xmlNode* text = newNode(blank ? nullptr : &arena, doc, parent, XML_TEXT_NODE, textName);
    if (!text)
        return false;
    if (size < qsizetype(2 * sizeof(void*))) {
        text->content = reinterpret_cast<xmlChar*>(&text->properties);
    } else {
        text->content = static_cast<xmlChar*>(blank ? xmlMalloc(size_t(size) + 1)
                                                    : arena.take(size_t(size) + 1));
        if (!text->content)
            return false;
    }
    std::memcpy(text->content, value, size_t(size));
    text->content[size] = 0;
    return true;
}

// Characters that end a plain tag name: anything else the full parser judges.
struct NameStops {
    bool stop[256] = {};
    constexpr NameStops() {
        for (unsigned char c :
             {' ', '\t', '\r', '\n', '/', '<', '!', '?', '=', '&', '"', '\'', ':', '\0'})
            stop[c] = true;
    }
};
constexpr NameStops nameStops;

void appendUtf8(QByteArray& out, unsigned code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Character data as a parser reports it: references replaced, line ends
// made LF. False on anything this reader does not know, which the full parser
// then judges.
bool decodeText(QByteArrayView raw, QByteArray& out) {
    out.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out += '\n';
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
            i = end;
        } else if (c == '>' || c == 0) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// Reads the markup the line processor writes: elements without attributes
// holding either text or elements, blanks between them. Builds the element's
// subtree as the last child of `parent`, or returns false (and the caller
// removes what was built).
class QuickReader {
public:
    QuickReader(NodeArena& arena, xmlDoc* doc, QByteArrayView text)
        : m_arena(arena), m_doc(doc), m_at(text.data()), m_end(text.data() + text.size()) {}

    bool readInto(xmlNode* parent) {
        skipBlanks();
        if (!readElement(parent))
            return false;
        skipBlanks();
        return m_at == m_end;
    }

private:
    void skipBlanks() {
        while (m_at < m_end && isBlank(*m_at))
            ++m_at;
    }

    // At "<" (or "</"): the name up to ">", nothing else inside the tag.
    bool tagName(bool closing, QByteArrayView& name) {
        const char* start = m_at + (closing ? 2 : 1);
        const char* c = start;
        while (c < m_end && !nameStops.stop[static_cast<unsigned char>(*c)] && *c != '>')
            ++c;
        if (c == start || c >= m_end || *c != '>')
            return false;
        name = QByteArrayView(start, c - start);
        m_at = c + 1;
        return true;
    }

    bool readElement(xmlNode* parent) {
        QByteArrayView name;
        if (m_end - m_at < 2 || m_at[0] != '<' || m_at[1] == '/' || !tagName(false, name))
            return false;
        const xmlChar* interned = xmlDictLookup(
            m_doc->dict, reinterpret_cast<const xmlChar*>(name.data()), int(name.size()));
        xmlNode* element =
            interned ? newNode(&m_arena, m_doc, parent, XML_ELEMENT_NODE, interned) : nullptr;
        return element && readContent(element, name);
    }

    bool readContent(xmlNode* element, QByteArrayView name) {
        for (;;) {
            const char* start = m_at;
            const char* next =
                static_cast<const char*>(std::memchr(m_at, '<', size_t(m_end - m_at)));
            if (!next || next + 1 >= m_end)
                return false;
            m_at = next;
            const bool closing = next[1] == '/';
            // Blanks beside an element are layout; blanks alone are a value.
            if (next != start && !(isBlank(start, next) && (element->children || !closing))) {
                if (element->children || !closing)
                    return false; // text mixed with elements: for the parser
                if (!addText(element, start, next))
                    return false;
            }
            if (closing) {
                QByteArrayView end;
                return tagName(true, end) && end == name;
            }
            if (!readElement(element))
                return false;
        }
    }

    bool addText(xmlNode* element, const char* from, const char* to) {
        const size_t size = size_t(to - from);
        if (!std::memchr(from, '&', size) && !std::memchr(from, '\r', size) &&
            !std::memchr(from, '>', size))
            return addTextNode(m_arena, m_doc, element, from, to - from);
        return decodeText(QByteArrayView(from, to - from), m_value) &&
               addTextNode(m_arena, m_doc, element, m_value.constData(), m_value.size());
    }

    NodeArena& m_arena;
    xmlDoc* m_doc;
    const char* m_at;
    const char* m_end;
    QByteArray m_value;
};

} // namespace

BondDocument::BondDocument(const QString& url) {
    m_doc = xmlNewDoc(BAD_CAST "1.0");
    m_doc->dict = xmlDictCreate();
    m_doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    m_doc->URL = xmlStrdup(BAD_CAST QFile::encodeName(url).constData());
    m_root = xmlNewDocNode(m_doc, nullptr, BAD_CAST "bonds", nullptr);
    xmlDocSetRootElement(m_doc, m_root);
}

BondDocument::~BondDocument() {
    if (!m_free)
        return;
    // The nodes libxml2 allocated go one by one, each with its subtree; the
    // arena's go with it. The walk follows the tree's own links and keeps no
    // list: a document destroyed because memory ran out must not need any.
    xmlNode* node = m_root->children;
    while (node) {
        xmlNode* parent = node->parent;
        xmlNode* next = node->next;
        if (!m_arena.owns(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (!next && parent != m_root) {
            next = parent->next;
            parent = parent->parent;
        }
        node = next;
    }
    m_root->children = m_root->last = nullptr;
    xmlFreeDoc(m_doc);
}

bool BondDocument::addQuickly(QByteArrayView element) {
    xmlNode* const last = m_root->last;
    if (QuickReader(m_arena, m_doc, element).readInto(m_root))
        return true;
    // What was built is unlinked (its arena memory stays until the end); the
    // full parser reads the element again.
    while (m_root->last != last) {
        xmlNode* partial = m_root->last;
        xmlUnlinkNode(partial);
        freeAllocated(partial);
    }
    return false;
}

// The nodes of an unlinked subtree that libxml2 allocated.
void BondDocument::freeAllocated(xmlNode* node) {
    if (!m_arena.owns(node)) {
        xmlFreeNode(node);
        return;
    }
    for (xmlNode* child = node->children; child;) {
        xmlNode* next = child->next;
        freeAllocated(child);
        child = next;
    }
}

bool BondDocument::add(QByteArrayView element) {
    if (addQuickly(element))
        return true;
    return addParsed(element);
}

// The full parser, quietly: what it finds wrong is the answer, not a message
// on the terminal.
bool BondDocument::addParsed(QByteArrayView element) {
    const xmlStructuredErrorFunc structured = xmlStructuredError;
    void* const structuredContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    xmlNode* nodes = nullptr;
    const xmlParserErrors result =
        xmlParseInNodeContext(m_root, element.data(), int(element.size()),
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT, &nodes);
    xmlSetStructuredErrorFunc(structuredContext, structured);
    if (result == XML_ERR_NO_MEMORY) {
        xmlFreeNodeList(nodes);
        throw std::bad_alloc();
    }
    const bool parsed = result == XML_ERR_OK;
    // Elements only, as the line processor writes them.
    bool elements = parsed;
    for (xmlNode* node = nodes; node; node = node->next)
        if (node->type != XML_ELEMENT_NODE && !(xmlNodeIsText(node) && xmlIsBlankNode(node)))
            elements = false;
    while (nodes) {
        xmlNode* next = nodes->next;
        xmlUnlinkNode(nodes);
        if (elements && nodes->type == XML_ELEMENT_NODE)
            xmlAddChild(m_root, nodes);
        else
            xmlFreeNode(nodes);
        nodes = next;
    }
    return elements;
}

} // namespace renditor
