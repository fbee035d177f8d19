#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace renditor {

namespace {
QString& overridden() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    if (!overridden().isEmpty())
        return overridden();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

void setProgramFolder(const QString& folder) {
    overridden() = folder;
}

} // namespace renditor
