#include "StylesheetStep.h"

#include "platform/PrivateLibrary.h"

namespace renditor {

const StylesheetLibrary* stylesheetLibrary(QString& reason) {
    return privateLibraryTable<StylesheetLibrary>(StylesheetLibraryFile, StylesheetLibraryEntry,
                                                  reason);
}

} // namespace renditor
