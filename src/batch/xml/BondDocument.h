#pragma once

#include "batch/xml/BondSink.h"
#include "batch/xml/NodeArena.h"

#include <QByteArrayView>
#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace renditor {

// The <bonds> document of a run, built in memory from the elements of the good
// lines as they come, for a stylesheet to read without the XML text being
// written out and parsed back. It holds what a parser would make of the text,
// less the whitespace-only text between elements (the line breaks of the XML
// file), which saves a node for every value; names share one dictionary,
// short values are kept inside their node, and the nodes come from an arena,
// so that a bond's nodes lie together in memory and go in one step.
class BondDocument : public BondSink {
public:
    // `url`: the document's address, against which a stylesheet resolves
    // relative document() calls.
    explicit BondDocument(const QString& url);
    ~BondDocument() override;
    BondDocument(const BondDocument&) = delete;
    BondDocument& operator=(const BondDocument&) = delete;

    // Appends one element given as UTF-8 XML text; false when it is not
    // well-formed.
    bool add(QByteArrayView element) override;

    _xmlDoc* document() const { return m_doc; }

    // Leaves the document's memory to the operating system instead of freeing
    // it node by node: for a process that ends right after its run.
    void leaveToProcessExit() { m_free = false; }

private:
    bool addQuickly(QByteArrayView element);
    bool addParsed(QByteArrayView element);
    void freeAllocated(_xmlNode* node);

    NodeArena m_arena;

    _xmlDoc* m_doc = nullptr;
    _xmlNode* m_root = nullptr;
    bool m_free = true;
};

} // namespace renditor
