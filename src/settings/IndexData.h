#pragma once

#include "engine/CalculationError.h"
#include "engine/IndexFile.h"

#include <QString>
#include <QStringList>
#include <string_view>

namespace renditor {

// The index file "indici.txt" (indexFilePath()) as one reading found it: one
// for each calculation of the window and each batch run, so that every bond
// of a run reads the same months. A missing file is a run without index
// values: only an inflation-linked bond then fails, and its reason says that
// the file is not there. The series are never changed after the reading, so
// that the workers of a run share them.
class IndexData {
public:
    // An index file holds a few hundred lines: one larger than this is taken
    // for something else under its name and is not read.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    enum class State {
        Missing,    // nothing under the name
        Read,       // read; its refused lines, if any, in refusals()
        Unreadable, // a folder or a device under the name, too large, no permission
    };

    // Reads the file now.
    IndexData();
    // The index values of `text`, as though read from `path`.
    IndexData(const QString& path, std::string_view text);

    const QString& path() const { return m_path; }
    State state() const { return m_state; }
    // Why an unreadable file could not be read, in Italian.
    const QString& reason() const { return m_reason; }

    const IndexSeries& series(IndexName name) const { return m_file.series(name); }
    const std::vector<IndexFileRefusal>& refusals() const { return m_file.refusals; }

    // What the user must hear of the file, in Italian, one sentence each: the
    // reason an unreadable file was not read, or each line that was not used
    // with its number and reason. None for a missing file or a good one.
    QStringList problems() const;

    // What the file holds, for a log: "HICPxT dal 2015-01 al 2024-06, FOI
    // nessun valore".
    QString summary() const;

    // A linked bond's missing month, said with the file it was looked for in:
    // missingIndexText, and then which file and, when it is not there or could
    // not be read, that. A projection out of range is the inflation's fault,
    // not the file's, and is said alone.
    QString missingText(const MissingIndex& missing) const;

    // Why a calculation failed, in Italian: a missing month said with the file
    // `indici` read (missingText), when there was one; any other failure, its
    // own reason.
    static QString failureText(const CalculationError& error, const IndexData* indici);

private:
    QString m_path;
    State m_state = State::Missing;
    QString m_reason;
    IndexFile m_file;
};

} // namespace renditor
