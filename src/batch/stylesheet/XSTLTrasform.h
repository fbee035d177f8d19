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

// Applies the XSLT 1.0 stylesheet `xslPath` to `document` and writes the
// result, in the encoding the stylesheet's output declares (UTF-8 when it
// declares none) and followed by CR LF, to the open `output` as it is
// serialised; the caller commits or discards it.
//
// No stylesheet imported, included or read through document() may reach the
// network, load a DTD or expand entities; only local files are read. The
// stylesheet may not write files or create folders, and a runaway recursion
// is stopped at a fixed depth.
//
// Returns nothing on success, otherwise the reason in a sentence. Throws
// std::bad_alloc when the processors ran out of memory. `processEnds`: the
// process exits right after, and the result tree is left to the operating
// system.
std::optional<QString> transformDocument(_xmlDoc* document, const QString& xslPath,
                                         PendingFile& output,
                                         const QList<StylesheetParameter>& parameters = {},
                                         bool processEnds = false);

} // namespace renditor
