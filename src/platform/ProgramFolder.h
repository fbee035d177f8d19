#pragma once

#include <QString>

namespace renditor {

// The folder that holds the program's executable: home of the settings file,
// the stylesheets, the data folder and the report. Every use goes through here
// so that tests can point it at a temporary folder.
QString programFolder();

// An empty folder returns to the executable's own.
void setProgramFolder(const QString& folder);

} // namespace renditor
