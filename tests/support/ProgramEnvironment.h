#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <clocale>
#include <locale.h>

// The environment of a program a test starts: the caller's, less everything
// that would choose another language, number or date format or time zone,
// with `locale` named by LANG. The caller's LC_ALL, LC_NUMERIC or LANGUAGE
// would otherwise change what the program reads and writes.
inline QProcessEnvironment
programEnvironment(const QString& locale = QStringLiteral("it_IT.UTF-8")) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("LC_")))
            environment.remove(name);
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
    return environment;
}

// Whether the C library of this machine has `locale` (such as "ar_EG.UTF-8"):
// tools/bootstrap.sh generates the tests' locales where it can.
inline bool machineHasLocale(const char* locale) {
    const locale_t handle = ::newlocale(LC_ALL_MASK, locale, locale_t(0));
    if (handle)
        ::freelocale(handle);
    return handle != locale_t(0);
}
