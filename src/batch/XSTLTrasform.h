#pragma once

#include <QString>
#include <optional>

struct _xmlDoc;

namespace renditor {

class PendingFile;

// Applies the XSLT 1.0 stylesheet `xslPath` to the XML file `xmlPath` and
// writes the result, in the encoding the stylesheet's output declares (UTF-8
// when it declares none) and followed by CR LF, to `outputPath`. The output
// file is replaced only once the whole result is ready, so a failed conversion
// leaves an earlier one untouched; `outputPath` may be `xmlPath` itself.
//
// Neither document may reach the network or expand entities, and the
// stylesheet may not write files or create folders.
//
// Returns nothing on success, otherwise the reason in a sentence.
std::optional<QString> transformXML(const QString& xmlPath, const QString& xslPath,
                                    const QString& outputPath);

// The same for a document already in memory, the result and its CR LF written
// to the open `output` as they are serialised; the caller commits or discards
// it. `processEnds`: the process exits right after, and the result tree is
// left to the operating system.
std::optional<QString> transformDocument(_xmlDoc* document, const QString& xslPath,
                                         PendingFile& output, bool processEnds = false);

} // namespace renditor
