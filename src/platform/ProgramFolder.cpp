#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace renditor {

namespace {

const QString AppFolder = QStringLiteral("/renditor");

QString& overriddenFolder() {
    static QString folder;
    return folder;
}

std::optional<PathMode>& forcedMode() {
    static std::optional<PathMode> mode;
    return mode;
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// The user's XDG base folder of one kind with "/renditor" appended. Qt reads
// the environment at every call, so tests may change it between calls.
QString userFolder(QStandardPaths::StandardLocation kind) {
    return QDir::cleanPath(QStandardPaths::writableLocation(kind) + AppFolder);
}

// Installed, a folder the program writes into may not exist yet.
QString withParentFolder(const QString& file) {
    if (pathMode() == PathMode::Installed)
        QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

// Beside the executable when portable, else in the user's folder of that kind.
QString located(QStandardPaths::StandardLocation kind, const char16_t* name) {
    return (isPortable() ? programFolder() : userFolder(kind)) + QString::fromUtf16(name);
}

QString settingsLocation() {
    return located(QStandardPaths::GenericConfigLocation, u"/renditor.ini");
}

QString indexLocation() {
    return located(QStandardPaths::GenericConfigLocation, u"/indici.txt");
}

QString reportLocation() {
    return located(QStandardPaths::GenericCacheLocation, u"/FlussiDiCassa.html");
}

} // namespace

QString programFolder() {
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return executableFolder();
}

void setProgramFolder(const QString& folder) {
    overriddenFolder() = folder;
}

PathMode pathMode() {
    if (forcedMode())
        return *forcedMode();
    return QFileInfo(programFolder() + QStringLiteral("/xslt")).isDir() ? PathMode::Portable
                                                                        : PathMode::Installed;
}

bool isPortable() {
    return pathMode() == PathMode::Portable;
}

void setPathMode(std::optional<PathMode> mode) {
    forcedMode() = mode;
}

QString settingsFilePath() {
    return withParentFolder(settingsLocation());
}

QString indexFilePath() {
    return indexLocation();
}

QString dataFolder() {
    return located(QStandardPaths::GenericDataLocation, u"/data");
}

QString reportFilePath() {
    return withParentFolder(reportLocation());
}

namespace {

// A folder of the program's shipped data ("/xslt", "/translations"): beside
// the executable when portable; installed, the user's own first, then each
// XDG_DATA_DIRS entry in the order it gives, then the tree the executable
// stands in, where that is none of them (an install under /opt).
QStringList sharedFolders(const QString& name) {
    if (isPortable())
        return {programFolder() + name};
    QStringList folders{userFolder(QStandardPaths::GenericDataLocation) + name};
    // The first location is the user's own, already in the list.
    const QStringList shared =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (qsizetype i = 1; i < shared.size(); ++i) {
        const QString folder = QDir::cleanPath(shared[i] + AppFolder + name);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    const QString besideProgram =
        QDir::cleanPath(programFolder() + QStringLiteral("/../share") + AppFolder + name);
    if (!folders.contains(besideProgram))
        folders.append(besideProgram);
    return folders;
}

} // namespace

QStringList stylesheetFolders() {
    return sharedFolders(QStringLiteral("/xslt"));
}

QStringList translationFolders() {
    return sharedFolders(QStringLiteral("/translations"));
}

QString stylesheetPath(const QString& format) {
    const QString wanted = format + QStringLiteral(".xslt");
    for (const QString& folder : stylesheetFolders()) {
        const QDir dir(folder);
        if (QFileInfo(dir.filePath(wanted)).isFile())
            return dir.filePath(wanted);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    }
    return QString();
}

QStringList stylesheetFormats() {
    QStringList formats;
    QStringList hidden; // the names of the earlier folders
    for (const QString& folder : stylesheetFolders()) {
        QStringList here;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            if (!name.endsWith(QStringLiteral(".xslt"), Qt::CaseInsensitive))
                continue;
            const QString format = name.chopped(5);
            if (format.isEmpty() || format.compare(u"XML", Qt::CaseInsensitive) == 0 ||
                hidden.contains(format, Qt::CaseInsensitive))
                continue;
            formats.append(format);
            here.append(format);
        }
        hidden += here;
    }
    return formats;
}

QString inputPath(const QString& argument) {
    if (isPortable())
        return argument.contains(u'/') ? argument : programFolder() + u'/' + argument;
    return QDir::current().absoluteFilePath(argument);
}

QString pathsDescription() {
    QString text;
    if (isPortable()) {
        text = QStringLiteral("Modalità: portatile, tutto nella cartella del programma %1\n")
                   .arg(programFolder());
    } else {
        text = QStringLiteral("Modalità: installata, file dell'utente nelle sue cartelle\n");
    }
    text += QStringLiteral("Impostazioni: %1\n").arg(settingsLocation());
    text += QStringLiteral("Indici dei prezzi: %1\n").arg(indexLocation());
    text += QStringLiteral("Cartella dei dati: %1\n").arg(dataFolder());
    text += QStringLiteral("Report della finestra: %1\n").arg(reportLocation());
    text += QStringLiteral("Fogli di stile, in ordine di ricerca:\n");
    for (const QString& folder : stylesheetFolders())
        text += QStringLiteral("  %1\n").arg(folder);
    text += isPortable()
                ? QStringLiteral("Un file di input senza \"/\" è nella cartella del programma\n")
                : QStringLiteral("Un file di input senza percorso è nella cartella corrente\n");
    return text;
}

} // namespace renditor
