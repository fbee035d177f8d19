#include "PrivateLibrary.h"

#include "common/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// The loader maps a library's segments without looking at the file's size: a
// library cut short inside them is opened, and the process ends by SIGBUS at
// the first touch of a page the file lacks. Empty when every loaded segment
// lies within the file, else the reason; a file that is no ELF object of this
// machine's class is left to the loader to refuse.
QString segmentsMissing(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const auto size = static_cast<unsigned long long>(status.st_size);
    ElfW(Ehdr) header{};
    if (::pread(descriptor, &header, sizeof header, 0) != ssize_t(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return QString();
    const QString cut = QStringLiteral("file incompleto: %1 byte").arg(size);
    if (header.e_phoff > size ||
        std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff)
        return cut;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (::pread(descriptor, &segment, sizeof segment,
                    off_t(header.e_phoff + i * sizeof segment)) != ssize_t(sizeof segment))
            return cut;
        if (segment.p_type == PT_LOAD &&
            (segment.p_filesz > size || segment.p_offset > size - segment.p_filesz))
            return cut;
    }
    return QString();
}

QString invalid(const QString& path, const QString& why) {
    return QStringLiteral("libreria del programma non valida: %1 (%2)").arg(path, why);
}

// The library at `path`, opened once its segments are checked.
void* openChecked(const QString& path, QString& reason) {
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = invalid(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    const QString missing = segmentsMissing(descriptor);
    ::close(descriptor);
    if (!missing.isEmpty()) {
        reason = invalid(path, missing);
        return nullptr;
    }
    void* const handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        reason = invalid(path, QString::fromLocal8Bit(error ? error : ""));
    }
    return handle;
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
        library.handle = openChecked(library.path, reason);
        if (!library.handle)
            return nullptr;
    }
    void* const found = ::dlsym(library.handle, symbol);
    if (!found)
        reason = invalid(library.path, QStringLiteral("manca ") + QLatin1String(symbol));
    return found;
}

QString pathOf(const char* fileName) {
    const std::lock_guard lock(openedMutex);
    const auto found = opened().find(fileName);
    return found != opened().end() ? found->second.path : folder() + u'/' + QLatin1String(fileName);
}

} // namespace renditor::privateLibrary
