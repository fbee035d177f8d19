#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <initializer_list>
#include <optional>
#include <utility>

// Environment variables set for the life of a test, and put back as they
// were at its end, whatever it set them to meanwhile.
class EnvironmentScope {
public:
    EnvironmentScope() = default;
    // Each name with its value; a null value unsets the variable.
    EnvironmentScope(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values)
            set(name, value);
    }
    ~EnvironmentScope() {
        for (auto entry = m_saved.crbegin(); entry != m_saved.crend(); ++entry)
            if (entry->second)
                qputenv(entry->first, *entry->second);
            else
                qunsetenv(entry->first);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    // A null value unsets the variable.
    void set(const char* name, const char* value) {
        save(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    void set(const char* name, const QByteArray& value) {
        save(name);
        qputenv(name, value);
    }

private:
    // The variable as it was before the first change.
    void save(const char* name) {
        for (const auto& entry : m_saved)
            if (qstrcmp(entry.first, name) == 0)
                return;
        m_saved.append({name, qEnvironmentVariableIsSet(name)
                                  ? std::optional<QByteArray>(qgetenv(name))
                                  : std::nullopt});
    }

    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};
