#include "InterfaceLanguage.h"

#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace renditor {

namespace {

const QString FilePrefix = QStringLiteral("renditor_");
const QString FileSuffix = QStringLiteral(".qm");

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

bool InterfaceLanguage::install() {
    const QStringList folders = translationFolders();
    m_language = chosen(wanted(), availableIn(folders));
    if (m_language.isEmpty())
        return false;
    for (const QString& folder : folders) {
        if (m_translator.load(FilePrefix + m_language, folder)) {
            m_installed = QCoreApplication::installTranslator(&m_translator);
            return m_installed;
        }
    }
    m_language.clear();
    return false;
}

} // namespace renditor
