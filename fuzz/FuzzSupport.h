#pragma once

#include "platform/Toolkit.h"

#include <QLocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: the locale picked by the first byte of an input,
// a desktop that shows nothing, and the way a broken property is reported.
namespace fuzz {

inline void useLocaleOf(std::uint8_t selector) {
    static const QLocale italian(QStringLiteral("it_IT"));
    static const QLocale english(QStringLiteral("en_US"));
    QLocale::setDefault(selector & 1 ? english : italian);
}

class SilentToolkit : public renditor::Toolkit {
public:
    renditor::MessageAnswer messageBox(const QString&, const QString&, renditor::MessageButtons,
                                       renditor::MessageIcon) override {
        return renditor::MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&) override { return {}; }
    void openDocument(const QString&) override {}
};

[[noreturn]] inline void broken(const char* property, const QString& detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
