#pragma once

#include <QList>
#include <QString>
#include <optional>

struct _xmlDoc;

namespace renditor {

class PendingFile;

// A top-level parameter handed to a stylesheet. The value reaches it as a
// string, whatever it holds: it is never read as an XPath expression.
struct StylesheetParameter {
    QString name;
    QString value;
};

// Applies the XSLT 1.0 stylesheet `xslPath` to the XML file `xmlPath` and
// writes the result, in the encoding the stylesheet's output declares (UTF-8
// when it declares none) and followed by CR LF, to `outputPath`. The output
// file is replaced only once the whole result is ready, so a failed conversion
// leaves an earlier one untouched; `outputPath` may be `xmlPath` itself.
//
// Neither the documents nor any stylesheet imported, included or read through
// document() may reach the network, load a DTD or expand entities; only local
// files are read. The stylesheet may not write files or create folders, and a
// runaway recursion is stopped at a fixed depth.
//
// Returns nothing on success, otherwise the reason in a sentence.
std::optional<QString> transformXML(const QString& xmlPath, const QString& xslPath,
                                    const QString& outputPath,
                                    const QList<StylesheetParameter>& parameters = {});

// The same for a document already in memory, the result and its CR LF written
// to the open `output` as they are serialised; the caller commits or discards
// it. Throws std::bad_alloc when the processors ran out of memory. `processEnds`: the process exits right after, and the result tree is
// left to the operating system.
std::optional<QString> transformDocument(_xmlDoc* document, const QString& xslPath,
                                         PendingFile& output,
                                         const QList<StylesheetParameter>& parameters = {},
                                         bool processEnds = false);

} // namespace renditor
