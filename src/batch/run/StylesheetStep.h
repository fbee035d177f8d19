#pragma once

#include "batch/stylesheet/XSTLTrasform.h"
#include "batch/xml/BondSink.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace renditor {

class PendingFile;

// A stylesheet run's document and its conversion (BondDocument and
// transformDocument), from a library of the program's own
// (platform/PrivateLibrary.h) that alone links libxml2 and libxslt: opened
// when a run asks for a stylesheet, so that a run to XML maps neither.
class StylesheetDocument : public BondSink {
public:
    // The stylesheet at `xslPath` applied to the document, as transformDocument.
    virtual std::optional<QString> transform(const QString& xslPath, PendingFile& output,
                                             const QList<StylesheetParameter>& parameters,
                                             bool processEnds) = 0;
    // BondDocument::leaveToProcessExit.
    virtual void leaveToProcessExit() = 0;
};

struct StylesheetLibrary {
    const char* release;
    // An empty document at the address `url` (BondDocument).
    std::unique_ptr<StylesheetDocument> (*makeDocument)(const QString& url);
};

inline constexpr char StylesheetLibraryFile[] = "librenditor-stylesheets.so";
// Named after the table's shape: a library whose table differs has another.
inline constexpr char StylesheetLibraryEntry[] = "renditor_stylesheet_library_1";

// The library's table, opened the first time; nullptr with the reason.
const StylesheetLibrary* stylesheetLibrary(QString& reason);

} // namespace renditor
