#pragma once

#include <QByteArray>
#include <QString>

namespace renditor {

// A file the program reads whole, by name, from a folder others may also
// write: only a regular file is opened (opening a FIFO waits for a writer that
// may never come, and a device may never end or may act on being opened), and
// only up to a bound, so that a huge file under the name costs no memory.
struct RegularFileReading {
    enum class Outcome {
        Read,    // bytes holds the whole file
        Missing, // nothing under the name
        Refused, // reason says why: no regular file, too large, unreadable
    };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString reason; // in Italian, for the user
};

// Reads the file at `path` when it holds `limit` bytes at most.
RegularFileReading readRegularFile(const QString& path, qint64 limit);

} // namespace renditor
