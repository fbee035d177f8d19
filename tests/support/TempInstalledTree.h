#pragma once

#include "TempFolder.h"
#include "platform/ProgramFolder.h"

#include <QList>
#include <optional>
#include <utility>

// An installed program for the life of a test: a temporary tree whose usr/bin
// is the executable's folder, with the XDG variables pointing into it (home/
// for the user's folders, system/ for XDG_DATA_DIRS), so that nothing outside
// it is read or written. The variables are put back at the end.
class TempInstalledTree : public TempFolder {
public:
    TempInstalledTree() {
        QDir().mkpath(path("usr/bin"));
        renditor::setProgramFolder(path("usr/bin"));
        renditor::setPathMode(renditor::PathMode::Installed);
        setVariable("XDG_CONFIG_HOME", path("home/config"));
        setVariable("XDG_DATA_HOME", path("home/data"));
        setVariable("XDG_CACHE_HOME", path("home/cache"));
        setVariable("XDG_DATA_DIRS", path("system/one") + u':' + path("system/two"));
    }
    ~TempInstalledTree() {
        renditor::setProgramFolder(QString());
        renditor::setPathMode(std::nullopt);
        for (const auto& [name, value] : m_saved)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }

    // A null value unsets the variable.
    void setVariable(const char* name, const QString& value) {
        bool saved = false;
        for (const auto& entry : m_saved)
            saved = saved || qstrcmp(entry.first, name) == 0;
        if (!saved)
            m_saved.append({name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};
