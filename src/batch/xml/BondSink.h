#pragma once

#include <QByteArrayView>

namespace renditor {

// Where the elements of a run's good lines go, one call per line in line
// order: the batch XML file of an XML run, the in-memory document of a
// stylesheet run.
class BondSink {
public:
    virtual ~BondSink() = default;
    // `element`: one <bond> element as UTF-8 XML text. False when it could not
    // be taken (a failed write, a malformed element); the run then stops.
    virtual bool add(QByteArrayView element) = 0;
};

} // namespace renditor
