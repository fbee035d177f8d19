#pragma once

#include <QLocale>

// Sets the default locale for the life of a test and puts the old one back.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_previous(QLocale()) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous;
};
