#pragma once

#include <QString>

// The settings file "renditor.ini" in the program's folder. Every operation
// forms the path anew and opens and closes the file itself, so a change made
// by hand while the program runs is seen by the next read. Section and key
// names are matched regardless of letter case.
namespace renditor::FileINI {

// Keys and values are written up to this many characters.
inline constexpr int MaxLength = 255;

// Stores key=value in the section, creating file and section when missing.
// -1 (after a message box) when the key or the value is longer than 255
// characters; otherwise non-zero when the file was written and 0 when writing
// failed, in which case the file keeps its previous content whole.
int WriteToFile(const QString& section, const QString& key, const QString& value);

// The value's first 254 characters; `defaultValue` when the file, the section
// or the key is missing or the value is empty.
QString ReadFromFile(const QString& section, const QString& key, const QString& defaultValue);

// Removes the key from the section. -1 (after a message box) when the section
// or the key is empty; otherwise non-zero on success, 0 when writing failed.
int DeleteFromFile(const QString& section, const QString& key);

// Where the file is: the program's folder and "renditor.ini".
QString path();

// True when the file is there but cannot be read (a folder of that name, no
// permission): reads then give their defaults, which callers whose defaults
// would mislead should not take for the file's values.
bool unreadable();

} // namespace renditor::FileINI
