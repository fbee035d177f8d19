#include "InterfaceLanguage.h"

#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "windows/TranslationCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace renditor {

namespace {

const QString FilePrefix = QStringLiteral("renditor_");
const QString FileSuffix = QStringLiteral(".qm");
// Where the build puts the program's own translations, among its resources.
const QString BuiltInFolder = QStringLiteral(":/renditor/translations");
// A translation of the windows' few hundred texts takes some kilobytes.
constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

// "en_GB.UTF-8@euro" -> "en_GB"
QString withoutCodeset(QString name) {
    for (const char16_t mark : {u'.', u'@'})
        if (const qsizetype at = name.indexOf(mark); at >= 0)
            name.truncate(at);
    return name;
}

bool isCLocale(const QString& locale) {
    return locale.isEmpty() || locale == u"C" || locale == u"POSIX";
}

QStringList availableIn(const QStringList& folders) {
    QStringList found;
    for (const QString& folder : folders)
        for (const QString& file :
             QDir(folder).entryList({FilePrefix + u'*' + FileSuffix}, QDir::Files))
            found << file.mid(FilePrefix.size(),
                              file.size() - FilePrefix.size() - FileSuffix.size());
    return found;
}

} // namespace

InterfaceLanguage::~InterfaceLanguage() {
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QStringList InterfaceLanguage::wanted() {
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty())
            break;
    }
    QStringList languages;
    if (!isCLocale(locale))
        for (const QString& entry :
             qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts))
            languages << withoutCodeset(entry);
    if (!isCLocale(locale))
        languages << withoutCodeset(locale);
    languages.removeDuplicates();
    return languages;
}

QString InterfaceLanguage::chosen(const QStringList& wanted, const QStringList& available) {
    for (const QString& name : wanted) {
        const QString language = name.section(u'_', 0, 0);
        if (language == u"it")
            return QString();
        if (available.contains(name))
            return name;
        if (available.contains(language))
            return language;
    }
    return QString();
}

QStringList InterfaceLanguage::builtIn() {
    return availableIn({BuiltInFolder});
}

bool InterfaceLanguage::install() {
    const QStringList folders = translationFolders();
    const QStringList own = builtIn();
    QStringList available = own + availableIn(folders);
    available.removeDuplicates();
    m_language = chosen(wanted(), available);
    if (m_language.isEmpty())
        return false;
    const QString file = FilePrefix + m_language + FileSuffix;
    bool loaded = false;
    if (own.contains(m_language)) {
        loaded = m_translator.load(file, BuiltInFolder);
    } else {
        for (const QString& folder : folders) {
            if (QFileInfo::exists(QDir(folder).filePath(file))) {
                loaded = loadChecked(QDir(folder).filePath(file));
                break;
            }
        }
    }
    if (loaded)
        m_installed = QCoreApplication::installTranslator(&m_translator);
    if (!m_installed)
        m_language.clear();
    return m_installed;
}

bool InterfaceLanguage::loadChecked(const QString& path) {
    RegularFileReading read = readRegularFile(path, MaxFileSize);
    std::optional<QString> damage;
    if (read.outcome != RegularFileReading::Outcome::Read)
        damage = read.reason.isEmpty() ? QStringLiteral("non si legge") : read.reason;
    else
        damage = translationDamage(read.bytes);
    if (!damage) {
        m_bytes = std::move(read.bytes);
        if (m_translator.load(reinterpret_cast<const uchar*>(m_bytes.constData()),
                              static_cast<int>(m_bytes.size())))
            return true;
        damage = QStringLiteral("non è una traduzione valida");
    }
    std::fputs(QStringLiteral("renditor: la traduzione %1 non è utilizzabile (%2): le finestre "
                              "restano in italiano\n")
                   .arg(path, *damage)
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return false;
}

} // namespace renditor
