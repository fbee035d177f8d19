#pragma once

#include "common/Version.h"

#include <QString>

// The release as the windows show it (1.5.1), from the build's own version, so
// that a test does not break at every release.
inline QString releaseText() {
    return QStringLiteral("%1.%2.%3")
        .arg(renditor::VersionMajor)
        .arg(renditor::VersionMinor)
        .arg(renditor::VersionRevision);
}
