#include "FileINI.h"

#include "platform/FileLock.h"
#include "platform/FileWriting.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/TextEncoding.h"

#include <QStringDecoder>

namespace renditor::FileINI {

namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// How long an update waits for another's lock: far longer than any save
// takes, short enough for a user at the window.
std::chrono::milliseconds currentLockWait{10'000};

// One line of the file: its bytes as they were read, and what they say.
struct Line {
    enum class Kind { Other, Section, Entry };

    QByteArray bytes; // without the line feed; a carriage return stays
    Kind kind = Kind::Other;
    QString name;  // of the section or the key, case-folded for matching
    QString value; // of an entry, trimmed, quotes kept
};

bool endsWithCR(const QByteArray& bytes) {
    return bytes.endsWith('\r');
}

// Each line decoded on its own, since files edited over the years mix the older
// platform's Windows-1252 with UTF-8: one line's encoding says nothing of the
// next one's. Comments start with ";" or "#"; a line that is neither a header
// nor key=value is kept and otherwise ignored.
Line parse(QByteArray bytes) {
    Line line;
    line.bytes = bytes;
    if (endsWithCR(bytes))
        bytes.chop(1);
    // The mark goes before the line is decoded: on a line that is not UTF-8 as
    // a whole it would read as "ï»¿" and hide the first section's header.
    if (bytes.startsWith(ByteOrderMark))
        bytes.remove(0, ByteOrderMark.size());
    // A NUL has no place in a text line and counts as a blank.
    QString text = decodeText(bytes).replace(QChar(0), u' ');
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return line;
    if (t.startsWith(u'[')) {
        const qsizetype end = t.indexOf(u']');
        line.kind = Line::Kind::Section;
        line.name = (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed().toString().toCaseFolded();
        return line;
    }
    const qsizetype equals = t.indexOf(u'=');
    if (equals < 0)
        return line;
    line.kind = Line::Kind::Entry;
    line.name = t.left(equals).trimmed().toString().toCaseFolded();
    line.value = t.mid(equals + 1).trimmed().toString();
    return line;
}

// Values are one line of text, trimmed by the reader: CR, LF and NUL cannot be
// held and become blanks; a value that a trim would change, or that starts
// with a quote, is stored between quotes.
QString encodeValue(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');
    if (value != value.trimmed() || value.startsWith(u'"'))
        value = u'"' + value + u'"';
    return value;
}

QString decodeValue(const QString& stored) {
    if (stored.size() >= 2 && stored.startsWith(u'"') && stored.endsWith(u'"'))
        return stored.mid(1, stored.size() - 2);
    return stored;
}

// The file as a list of lines, edited in memory and stored whole.
class Document {
public:
    // False, with the reason, when the file is there but cannot be read, so
    // that a write never replaces what it could not read.
    bool load(QString& reason) {
        RegularFileReading read = readRegularFile(path(), MaxFileSize);
        if (read.outcome == RegularFileReading::Outcome::Missing)
            return true;
        if (read.outcome == RegularFileReading::Outcome::Refused) {
            reason = read.reason;
            return false;
        }
        const QByteArray bytes = std::move(read.bytes);
        QList<QByteArray> raw = bytes.split('\n');
        m_finalNewline = bytes.endsWith('\n');
        if (m_finalNewline || bytes.isEmpty())
            raw.removeLast();
        m_lines.reserve(raw.size());
        for (const QByteArray& bytesOfLine : raw)
            m_lines.append(parse(bytesOfLine));
        m_crlf = !m_lines.isEmpty() && endsWithCR(m_lines.first().bytes);
        return true;
    }

    // The first entry of the key in any part of the file headed by the section.
    qsizetype find(const QString& section, const QString& key) const {
        const QString s = section.toCaseFolded(), k = key.toCaseFolded();
        bool inSection = false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Line::Kind::Section)
                inSection = line.name == s;
            else if (inSection && line.kind == Line::Kind::Entry && line.name == k)
                return i;
        }
        return -1;
    }

    QString value(qsizetype entry) const { return m_lines[entry].value; }

    void write(const QString& section, const QString& key, const QString& value) {
        const QString stored = encodeValue(value);
        const qsizetype entry = find(section, key);
        if (entry >= 0) {
            replaceValue(entry, stored);
            return;
        }
        const qsizetype at = insertionPoint(section);
        if (at >= 0) {
            insert(at, key + u'=' + stored);
            return;
        }
        insert(m_lines.size(), u'[' + section + u']');
        insert(m_lines.size(), key + u'=' + stored);
    }

    void remove(const QString& section, const QString& key) {
        for (qsizetype entry = find(section, key); entry >= 0; entry = find(section, key)) {
            m_lines.removeAt(entry);
            m_changed = true;
        }
    }

    bool changed() const { return m_changed; }

    QByteArray render() const {
        QByteArray text;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += m_lines[i].bytes;
        }
        if (m_finalNewline)
            text += '\n';
        return text;
    }

private:
    // The entry's line up to its value stays as it was, spacing included; only
    // a key in Windows-1252 is carried over to UTF-8 with the new value.
    void replaceValue(qsizetype entry, const QString& stored) {
        Line& line = m_lines[entry];
        if (line.value == stored)
            return;
        const bool cr = endsWithCR(line.bytes);
        QByteArray prefix = line.bytes.left(line.bytes.indexOf('=') + 1);
        for (qsizetype i = prefix.size(); i < line.bytes.size(); ++i) {
            const char c = line.bytes[i];
            if (c != ' ' && c != '\t')
                break;
            prefix += c;
        }
        if (!decodeUtf8(prefix))
            prefix = decodeWindows1252(prefix).toUtf8();
        line = parse(prefix + stored.toUtf8() + (cr ? "\r" : ""));
        m_changed = true;
    }

    // After the last entry of the section's first part, or right after its
    // header; -1 when the file has no such section.
    qsizetype insertionPoint(const QString& section) const {
        const QString s = section.toCaseFolded();
        qsizetype at = -1;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Line::Kind::Section) {
                if (at >= 0)
                    break;
                if (line.name == s)
                    at = i + 1;
            } else if (at >= 0 && line.kind == Line::Kind::Entry) {
                at = i + 1;
            }
        }
        return at;
    }

    // New lines end as the file's first one does.
    void insert(qsizetype at, const QString& text) {
        if (at == m_lines.size())
            m_finalNewline = true; // the old last line gets its line feed
        m_lines.insert(at, parse(text.toUtf8() + (m_crlf ? "\r" : "")));
        m_changed = true;
    }

    QList<Line> m_lines;
    bool m_finalNewline = false;
    bool m_crlf = false;
    bool m_changed = false;
};

Error error(const QString& reason) {
    return {reason, path()};
}

std::optional<Error> refused(const Changes& changes) {
    for (const Changes::Change& change : changes.list()) {
        if (!change.value && (change.section.isEmpty() || change.key.isEmpty()))
            return error(QStringLiteral("Null string parameter not allowed for DeleteFromFile."));
        if (change.key.size() > MaxLength || (change.value && change.value->size() > MaxLength))
            return error(QStringLiteral("Can't write more than %1 characters for key or value.")
                             .arg(MaxLength));
    }
    return std::nullopt;
}

} // namespace

struct Snapshot::Content {
    Document document;
    std::optional<Error> error;
};

void Changes::write(const QString& section, const QString& key, const QString& value) {
    m_list.append({section, key, value});
}

void Changes::remove(const QString& section, const QString& key) {
    m_list.append({section, key, std::nullopt});
}

QString path() {
    return settingsFilePath();
}

std::optional<Error> apply(const Changes& changes) {
    if (auto refusal = refused(changes))
        return refusal;
    return update([&](const Snapshot&, Changes& planned) { planned = changes; });
}

QString lockPath() {
    return path() + QStringLiteral(".lock");
}

std::chrono::milliseconds lockWait() {
    return currentLockWait;
}

void setLockWait(std::chrono::milliseconds wait) {
    currentLockWait = wait;
}

std::optional<Error> update(const Plan& plan) {
    const FileLock lock(lockPath(), lockWait());
    if (lock.state() == FileLock::State::Busy)
        return Error{QStringLiteral("il file è in uso da parte di un altro programma"), path(),
                     true};
    if (!lock.mayProceed())
        return Error{
            QStringLiteral("impossibile bloccare %1: %2").arg(lockPath(), lock.errorString()),
            path()};
    Snapshot file;
    if (file.unreadable())
        return file.unreadable();
    Changes changes;
    plan(file, changes);
    if (auto refusal = refused(changes))
        return refusal;
    Document& document = file.m_content->document;
    for (const Changes::Change& change : changes.list()) {
        if (change.value)
            document.write(change.section, change.key, *change.value);
        else
            document.remove(change.section, change.key);
    }
    if (!document.changed())
        return std::nullopt;
    const QString target = path();
    if (const auto failure = replaceFile(target, document.render()))
        return Error{*failure, target};
    return std::nullopt;
}

Snapshot::Snapshot() : m_content(std::make_unique<Content>()) {
    QString reason;
    if (!m_content->document.load(reason)) {
        m_content->document = Document();
        m_content->error = error(reason);
    }
}

Snapshot::~Snapshot() = default;

QString Snapshot::ReadFromFile(const QString& section, const QString& key,
                               const QString& defaultValue) const {
    const Document& document = m_content->document;
    const qsizetype entry = document.find(section, key);
    if (entry < 0)
        return defaultValue;
    QString value = decodeValue(document.value(entry));
    if (value.size() > ReadLength)
        value.truncate(value.at(ReadLength - 1).isHighSurrogate() ? ReadLength - 1 : ReadLength);
    return value.isEmpty() ? defaultValue : value;
}

bool Snapshot::ValueTooLong(const QString& section, const QString& key) const {
    const Document& document = m_content->document;
    const qsizetype entry = document.find(section, key);
    return entry >= 0 && decodeValue(document.value(entry)).size() > ReadLength;
}

const std::optional<Error>& Snapshot::unreadable() const {
    return m_content->error;
}

QString TooLongValueText(const QString& value) {
    return value.left(20) + QStringLiteral("…");
}

} // namespace renditor::FileINI
