#include "batch/run/StylesheetStep.h"
#include "batch/xml/BondDocument.h"
#include "common/Version.h"

// The library that holds libxml2 and libxslt for a stylesheet run
// (StylesheetStep.h).
namespace renditor {

namespace {

class LoadedDocument : public StylesheetDocument {
public:
    explicit LoadedDocument(const QString& url) : m_document(url) {}

    bool add(QByteArrayView element) override { return m_document.add(element); }
    std::optional<QString> transform(const QString& xslPath, PendingFile& output,
                                     const QList<StylesheetParameter>& parameters,
                                     bool processEnds) override {
        return transformDocument(m_document.document(), xslPath, output, parameters, processEnds);
    }
    void leaveToProcessExit() override { m_document.leaveToProcessExit(); }

private:
    BondDocument m_document;
};

std::unique_ptr<StylesheetDocument> makeDocument(const QString& url) {
    return std::make_unique<LoadedDocument>(url);
}

} // namespace

} // namespace renditor

extern "C" __attribute__((visibility("default"))) const renditor::StylesheetLibrary*
renditor_stylesheet_library_1() {
    static const renditor::StylesheetLibrary library{renditor::VersionText, renditor::makeDocument};
    return &library;
}
