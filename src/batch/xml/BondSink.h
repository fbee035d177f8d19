#pragma once

#include <QByteArrayView>
#include <string>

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
    // The same for an element the caller no longer needs: a sink that keeps
    // the bytes for later takes them and leaves `element` holding a buffer of
    // its own to fill again, so that nothing is copied.
    virtual bool take(std::string& element) {
        return add(QByteArrayView(element.data(), static_cast<qsizetype>(element.size())));
    }
};

} // namespace renditor
