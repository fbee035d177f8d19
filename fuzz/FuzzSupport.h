#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: the locale picked by the first byte of an input
// and the way a broken property is reported.
namespace fuzz {

inline void useLocaleOf(std::uint8_t selector) {
    static const QLocale italian(QStringLiteral("it_IT"));
    static const QLocale english(QStringLiteral("en_US"));
    QLocale::setDefault(selector & 1 ? english : italian);
}

[[noreturn]] inline void broken(const char* property, const QString& detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
