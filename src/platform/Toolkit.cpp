#include "Toolkit.h"

#include <cstdio>

namespace renditor {

QString NomeApplicazione;

namespace {

// Without windows a box has nobody to answer it: its text goes to stderr and
// the cautious answer is taken.
class HeadlessToolkit : public Toolkit {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return QString(); }
    void openDocument(const QString&) override {}
};

HeadlessToolkit headless;
Toolkit* current = &headless;

} // namespace

Toolkit& toolkit() {
    return *current;
}

void setToolkit(Toolkit* toolkit) {
    current = toolkit ? toolkit : &headless;
}

} // namespace renditor
