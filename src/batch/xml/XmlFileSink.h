#pragma once

#include "batch/xml/BondSink.h"

#include <QByteArray>
#include <memory>

namespace renditor {

class PendingFile;

// The batch XML file: the header line, each element followed by an empty line,
// the tail line; written to a pending file in large blocks, each checked.
class XmlFileSink : public BondSink {
public:
    // With `writerThread`, the blocks are put together and written on a thread
    // of their own and the elements given to take() are never copied here:
    // the caller, the thread that hands the lines over in order, goes on at once.
    XmlFileSink(PendingFile& file, QByteArrayView header, bool writerThread = false);
    ~XmlFileSink() override;
    // These throw std::bad_alloc when memory ran out, on the writer thread too.
    bool add(QByteArrayView element) override;
    bool take(std::string& element) override;
    // Writes the tail and whatever is buffered; false when any write failed.
    bool finish(QByteArrayView tail);

private:
    class Writer;

    bool append(QByteArrayView line, bool last = false);

    PendingFile& m_file;
    std::unique_ptr<Writer> m_writer;
    QByteArray m_pending;
    bool m_written = true;
};

} // namespace renditor
