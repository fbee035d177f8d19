#pragma once

#include "EnvironmentScope.h"
#include "TempFolder.h"
#include "platform/ProgramFolder.h"

#include <optional>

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
    }

    // A null value unsets the variable.
    void setVariable(const char* name, const QString& value) {
        if (value.isNull())
            m_environment.set(name, nullptr);
        else
            m_environment.set(name, value.toLocal8Bit());
    }

private:
    EnvironmentScope m_environment;
};
