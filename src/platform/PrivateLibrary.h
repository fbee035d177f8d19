#pragma once

#include <QString>
#include <cstring>

namespace renditor {

// The program's own libraries, each opened the first time a run asks for it:
// the windows, the stylesheet step and the quote client's network side live
// in libraries of their own, so that a run maps only what it uses (a batch
// run to XML none of the toolkit's, nor libxslt or the network's).
//
// Each library has one entry, a function that gives a table of what it
// offers, whose first member is the release it belongs to: a library of
// another release, or one that cannot be opened, is refused with the reason.
namespace privateLibrary {

// The folder of the program's libraries, from the folder of the executable
// as the system names it (links resolved): "lib/renditor" in it when an
// "xslt" folder is there too (a portable folder, the build's), else the
// installed libraries' folder from the build, relative to "bin"
// (/usr/lib/x86_64-linux-gnu/renditor for /usr/bin/renditor).
QString folder();

// Another folder (tests); an empty one returns to the executable's. A
// library already opened stays.
void setFolder(const QString& folder);

// The entry `symbol` of the library `fileName`, opened and kept open;
// nullptr with the reason in `reason` (Italian, for the user) when it cannot
// be opened or has no such entry.
void* entry(const char* fileName, const char* symbol, QString& reason);

// The release this program is, as each library's table names its own.
const char* release();

// The file the library `fileName` was opened from, or would be.
QString pathOf(const char* fileName);

} // namespace privateLibrary

// The table that the library `fileName` gives through `symbol`, a function
// of no arguments; nullptr with the reason when it cannot be had or belongs
// to another release. `Table` has `const char* release` first.
template <typename Table>
const Table* privateLibraryTable(const char* fileName, const char* symbol, QString& reason) {
    void* const entry = privateLibrary::entry(fileName, symbol, reason);
    if (!entry)
        return nullptr;
    const Table* const table = reinterpret_cast<const Table* (*)()>(entry)();
    if (!table || std::strcmp(table->release, privateLibrary::release()) != 0) {
        reason = QStringLiteral("libreria del programma di un'altra versione: %1 (%2)")
                     .arg(privateLibrary::pathOf(fileName),
                          QLatin1String(table ? table->release : "nessuna"));
        return nullptr;
    }
    return table;
}

} // namespace renditor
