#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// The program's own libraries of the build, copied into `folder` (made when
// missing): where a copy of the program looks for them.
inline bool copyBuildLibraries(const QString& folder) {
    const QDir build(QStringLiteral(RENDITOR_LIBRARY_DIR));
    bool copied = QDir().mkpath(folder);
    for (const QString& name : build.entryList({QStringLiteral("*.so")}, QDir::Files))
        copied = QFile::copy(build.filePath(name), folder + u'/' + name) && copied;
    return copied;
}
