#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The settings file "renditor.ini" (beside the program when portable, in the
// user's configuration folder when installed). Every operation
// forms the path anew and opens and closes the file itself, so a change made
// by hand while the program runs is seen by the next read. Section and key
// names are matched regardless of letter case.
//
// A write replaces the file whole or leaves it as it was, and every line it
// does not change is written back byte for byte: hand-written comments, blank
// lines, and lines in the older platform's Windows-1252 beside UTF-8 ones. The
// lines the program writes are UTF-8. Nothing here talks to the user: each
// operation returns what went wrong, for its caller to show or log.
namespace renditor::FileINI {

// Keys and values are written up to this many characters, and read back up
// to one fewer (the older platform's reader kept room for a terminator).
inline constexpr int MaxLength = 255;
inline constexpr int ReadLength = MaxLength - 1;

// A settings file holds a few hundred lines: one larger than this is taken
// for something else under its name and is neither read nor replaced.
inline constexpr qint64 MaxFileSize = 1024 * 1024;

// Why the file could not be read or written, and which file it was.
struct Error {
    QString reason;
    QString path;
    // Another program was changing the file for the whole of lockWait().
    bool busy = false;
};

// Changes to several keys, made in the order given on the file as it is and
// stored by one replacement of the file: all of them, or none.
class Changes {
public:
    // key=value in the section, creating file and section when missing.
    void write(const QString& section, const QString& key, const QString& value);
    // Removes the key from the section; a key that is not there is no change.
    void remove(const QString& section, const QString& key);

    struct Change {
        QString section;
        QString key;
        std::optional<QString> value; // nothing for a removal
    };
    const QList<Change>& list() const { return m_list; }

private:
    QList<Change> m_list;
};

// Nothing on success. Refused before the file is touched when a key or a value
// is longer than 255 characters, or when a removal names an empty section or
// key; otherwise an error when the file cannot be read or replaced, the file
// then keeping its previous content whole. Only a regular file is read (a
// folder, a FIFO or a device of that name is an error, and is never opened),
// and a file the user may not write is not replaced even where its folder
// would allow it. When no change alters the file it is not written at all.
// A file larger than MaxFileSize is an error too.
std::optional<Error> apply(const Changes& changes);

class Snapshot;

// The changes to make, decided on the file as one reading found it.
using Plan = std::function<void(const Snapshot& file, Changes& changes)>;

// Reads the file once, has `plan` decide the changes on what was read, and
// makes them on that same reading as apply does, so that whatever else the
// file held then is kept; a plan that adds no change leaves the file as it is.
// The file's being unreadable is returned without asking the plan.
//
// From the reading to the replacement the update holds the lock of
// lockPath(), which every update of any process takes, so that two programs
// saving at once never lose each other's changes: the second reads what the
// first wrote. An update that waits longer than lockWait() for it changes
// nothing and says so (busy).
std::optional<Error> update(const Plan& plan);

// The file that carries the lock: the settings file's name with ".lock".
QString lockPath();
// How long an update waits for another to end; tests shorten it.
std::chrono::milliseconds lockWait();
void setLockWait(std::chrono::milliseconds wait);

// A value longer than ReadLength as a message shows it: its first characters
// and an ellipsis.
QString TooLongValueText(const QString& value);

// The file as one reading found it, for an operation that reads many keys at
// once: loading every scenario reads the file once instead of once a key.
class Snapshot {
public:
    Snapshot();
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // The value's first 254 characters; `defaultValue` when the section or
    // the key is missing or the value is empty, and when the file could not
    // be read (unreadable says so).
    QString ReadFromFile(const QString& section, const QString& key,
                         const QString& defaultValue) const;
    // Whether the key's value is longer than ReadLength, so that ReadFromFile
    // cuts it: a reader must refuse it rather than take what is left for the
    // file's value (5,000 zeros and 26 are no 0 %).
    bool ValueTooLong(const QString& section, const QString& key) const;
    // Why the file could not be read; all reads then give their defaults.
    const std::optional<Error>& unreadable() const;

private:
    friend std::optional<Error> update(const Plan& plan);

    struct Content;
    std::unique_ptr<Content> m_content;
};

// Where the file is, as the platform's paths say (settingsFilePath()).
QString path();

} // namespace renditor::FileINI
