#pragma once

#include "batch/BondSink.h"

#include <QByteArray>

namespace renditor {

class PendingFile;

// The batch XML file: the header line, each element followed by an empty line,
// the tail line; written to a pending file in large blocks, each checked.
class XmlFileSink : public BondSink {
public:
    XmlFileSink(PendingFile& file, QByteArrayView header);
    bool add(QByteArrayView element) override;
    // Writes the tail and whatever is buffered; false when any write failed.
    bool finish(QByteArrayView tail);

private:
    bool append(QByteArrayView line, bool last = false);

    PendingFile& m_file;
    QByteArray m_pending;
    bool m_written = true;
};

} // namespace renditor
