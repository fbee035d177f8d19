#include "FileINI.h"

#include "platform/FileWriting.h"
#include "platform/ProgramFolder.h"
#include "platform/TextEncoding.h"
#include "platform/Toolkit.h"

#include <QFile>
#include <QFileInfo>
// Plain char strings holding UTF-8; no conversion library is needed for them,
// and names compare case-insensitively in ASCII whatever the C locale.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <string>

namespace renditor::FileINI {

namespace {

constexpr int ReadLimit = MaxLength - 1; // the reader's buffer holds the terminator too

const QString ProgramName = QStringLiteral("Renditor");

// SimpleIni keeps comments but drops blank lines and adds its own before each
// section. Blank lines are carried through as comments of this form, which
// cannot come from a file (they hold a control character), and SimpleIni's
// own are dropped again when the text is rendered.
const std::string BlankLine = ";\x01";

using Ini = CSimpleIniA;

struct Settings {
    bool exists = false;
    Ini ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false};
};

// The file as SimpleIni is to see it: UTF-8 (a file in the older platform's
// Windows-1252 is converted), blank lines marked. False when the file exists
// but cannot be read, so that a write never replaces what it could not read.
bool load(Settings& settings) {
    settings.ini.SetSpaces(false); // key=value, as the older platform wrote it
    QFile file(path());
    if (!QFileInfo::exists(file.fileName()))
        return true;
    settings.exists = true;
    if (QFileInfo(file.fileName()).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // SimpleIni stops at a NUL byte, and a write would then drop the rest of the
    // file; a NUL has no place in a text file and counts as a blank.
    bytes.replace('\0', ' ');
    bytes = decodeText(bytes).toUtf8();
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes.size()) + 64);
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.trimmed().isEmpty())
            text += BlankLine;
        else
            text.append(line.data(), static_cast<std::size_t>(line.size()));
        text += '\n';
    }
    return settings.ini.LoadData(text) >= 0;
}

// The text SimpleIni renders, with the file's own blank lines back in place.
QByteArray render(const Ini& ini) {
    std::string out;
    ini.Save(out, /*addSignature=*/false);
    QByteArray text;
    text.reserve(static_cast<qsizetype>(out.size()));
    const QByteArray blank = QByteArray::fromStdString(BlankLine);
    for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
        if (line.isEmpty())
            continue;
        if (line != blank)
            text += line;
        text += '\n';
    }
    return text;
}

// The old file stays whole until the new one is complete.
int store(const Ini& ini) {
    return replaceFile(path(), render(ini)) ? 0 : 1;
}

// Values are one line of text, trimmed by the reader: CR, LF and NUL cannot be
// held and become blanks; a value that a trim would change, or that starts
// with a quote, is stored between quotes.
std::string encodeValue(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');
    if (value != value.trimmed() || value.startsWith(u'"'))
        value = u'"' + value + u'"';
    return value.toStdString();
}

QString decodeValue(const char* stored) {
    QString value = QString::fromUtf8(stored);
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

void message(const QString& text) {
    toolkit().messageBox(text, ProgramName, MessageButtons::Ok, MessageIcon::None);
}

} // namespace

QString path() {
    return settingsFilePath();
}

bool unreadable() {
    Settings settings;
    return !load(settings);
}

int WriteToFile(const QString& section, const QString& key, const QString& value) {
    if (key.size() > MaxLength || value.size() > MaxLength) {
        message(
            QStringLiteral("Can't write more than %1 characters for key or value.").arg(MaxLength));
        return -1;
    }
    Settings settings;
    if (!load(settings))
        return 0;
    const std::string s = section.toStdString(), k = key.toStdString();
    if (settings.ini.SetValue(s.c_str(), k.c_str(), encodeValue(value).c_str()) < 0)
        return 0;
    return store(settings.ini);
}

QString ReadFromFile(const QString& section, const QString& key, const QString& defaultValue) {
    Settings settings;
    if (!load(settings))
        return defaultValue;
    const std::string s = section.toStdString(), k = key.toStdString();
    const char* stored = settings.ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!stored)
        return defaultValue;
    QString value = decodeValue(stored);
    if (value.size() > ReadLimit)
        value.truncate(value.at(ReadLimit - 1).isHighSurrogate() ? ReadLimit - 1 : ReadLimit);
    return value.isEmpty() ? defaultValue : value;
}

int DeleteFromFile(const QString& section, const QString& key) {
    if (section.isEmpty() || key.isEmpty()) {
        message(QStringLiteral("Null string parameter not allowed for DeleteFromFile."));
        return -1;
    }
    Settings settings;
    if (!load(settings))
        return 0;
    const std::string s = section.toStdString(), k = key.toStdString();
    // Nothing to remove: the file is left exactly as it is.
    if (!settings.exists || !settings.ini.GetValue(s.c_str(), k.c_str(), nullptr))
        return 1;
    settings.ini.Delete(s.c_str(), k.c_str(), /*removeEmpty=*/false);
    return store(settings.ini);
}

} // namespace renditor::FileINI
