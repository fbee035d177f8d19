#include "PrivateLibrary.h"

#include "common/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace renditor::privateLibrary {

namespace {

struct Opened {
    void* handle = nullptr;
    QString path;
};

std::mutex openedMutex;
std::map<std::string, Opened, std::less<>>& opened() {
    static std::map<std::string, Opened, std::less<>> libraries;
    return libraries;
}

QString& overriddenFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString folder() {
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString beside = QFileInfo(executable).absolutePath();
    return QDir::cleanPath(beside + (QFileInfo(beside + QStringLiteral("/xslt")).isDir()
                                         ? QStringLiteral("/lib/renditor")
                                         : QStringLiteral("/../" RENDITOR_INSTALLED_LIBRARIES)));
}

void setFolder(const QString& folder) {
    const std::lock_guard lock(openedMutex);
    overriddenFolder() = folder;
}

const char* release() {
    return VersionText;
}

void* entry(const char* fileName, const char* symbol, QString& reason) {
    const std::lock_guard lock(openedMutex);
    Opened& library = opened()[fileName];
    if (!library.handle) {
        library.path = folder() + u'/' + QLatin1String(fileName);
        if (!QFileInfo::exists(library.path)) {
            reason = QStringLiteral("libreria del programma mancante: %1").arg(library.path);
            return nullptr;
        }
        library.handle =
            ::dlopen(QFile::encodeName(library.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            const char* error = ::dlerror();
            reason = QStringLiteral("libreria del programma non valida: %1 (%2)")
                         .arg(library.path, QString::fromLocal8Bit(error ? error : ""));
            return nullptr;
        }
    }
    void* const found = ::dlsym(library.handle, symbol);
    if (!found)
        reason = QStringLiteral("libreria del programma non valida: %1 (manca %2)")
                     .arg(library.path, QLatin1String(symbol));
    return found;
}

QString pathOf(const char* fileName) {
    const std::lock_guard lock(openedMutex);
    const auto found = opened().find(fileName);
    return found != opened().end() ? found->second.path : folder() + u'/' + QLatin1String(fileName);
}

} // namespace renditor::privateLibrary
