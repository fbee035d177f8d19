#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every place the program reads or writes answers here, so that no other code
// decides a path and tests can point them all at temporary folders.
//
// Portable: the executable's folder holds an "xslt" folder (an unpacked or
// self-contained install, the build folder). Everything lives beside the
// executable: settings, stylesheets, the data folder, the report.
// Installed: otherwise (a system install under /usr). Nothing is written under
// the installation tree; the user's files go to the XDG Base Directory folders
// (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME) under "renditor", and the
// shipped stylesheets and translations are found in the XDG_DATA_DIRS entries
// or relative to the executable (../share/renditor/xslt).

namespace renditor {

enum class PathMode { Portable, Installed };

// The folder that holds the program's executable.
QString programFolder();

// An empty folder returns to the executable's own.
void setProgramFolder(const QString& folder);

PathMode pathMode();
bool isPortable();

// Forces a mode (tests); std::nullopt returns to the choice made from the
// program's folder.
void setPathMode(std::optional<PathMode> mode);

// The settings file "renditor.ini". Installed, its folder is created when
// missing, so that the first write finds it.
QString settingsFilePath();

// The index file "indici.txt", the monthly values of the price indices that
// inflation-linked bonds follow: in the settings file's folder, both modes.
// The program only reads it; asking creates nothing.
QString indexFilePath();

// The batch's "data" folder, without a trailing "/"; the batch creates it.
QString dataFolder();

// The window's "FlussiDiCassa.html", rewritten at every calculation. Installed,
// it is disposable output and goes to the cache folder, which is created when
// missing.
QString reportFilePath();

// The folders searched for a format's stylesheet, in search order: the user's
// own first, so that a user adds or overrides a format by dropping NAME.xslt
// there, then the system's in the order of XDG_DATA_DIRS.
QStringList stylesheetFolders();

// The folders searched for the windows' translations (renditor_LANGUAGE.qm),
// in the same order.
QStringList translationFolders();

// The first stylesheet FORMAT.xslt found in stylesheetFolders(), letter case
// ignored ("html" finds HTML.xslt; when names differ only in case the exact one
// wins); empty when there is none.
QString stylesheetPath(const QString& format);

// The formats the stylesheets of stylesheetFolders() give, in the order they
// are looked up: folder by folder, each one's by name, a name that an earlier
// folder's hides (letter case aside) left out. "XML", the batch's own, is not
// among them.
QStringList stylesheetFormats();

// The file a batch input argument names: a path as given; a bare name is in the
// program's folder (portable) or the current folder (installed).
QString inputPath(const QString& argument);

// The mode and the folders in use, in Italian, one per line, each line ending
// in "\n"; for --version and the usage text.
QString pathsDescription();

} // namespace renditor
