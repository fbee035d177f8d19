#pragma once

#include "batch/xml/BondSink.h"

#include <QByteArray>
#include <string_view>

namespace renditor {

class PendingFile;

// The batch XML file: the header line, each element followed by an empty line,
// the tail line; written to a pending file in large blocks, each checked.
//
// The workers of a run write the blocks they make themselves, one at a time
// in line order (writeBlock): nothing is copied from block to block, and no
// thread of its own waits on the writes.
class XmlFileSink : public BondSink {
public:
    XmlFileSink(PendingFile& file, QByteArrayView header);
    ~XmlFileSink() override;

    // A whole block of elements, each followed by CR LF, after those before
    // it; from any thread, one call at a time. False when the write failed,
    // and then every later one fails too.
    bool writeBlock(std::string_view block);

    // One element and its CR LF after every block, gathered into large
    // writes: for the calling thread, once no block is being written.
    bool add(QByteArrayView element) override;
    // Writes the tail and whatever is buffered; false when any write failed.
    bool finish(QByteArrayView tail);

private:
    bool append(QByteArrayView line, bool last = false);

    PendingFile& m_file;
    QByteArray m_pending; // the header, and what add() takes
    bool m_written = true;
};

} // namespace renditor
