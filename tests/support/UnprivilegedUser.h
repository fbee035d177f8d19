#pragma once

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// While one lives, the process acts as a user whom file permissions stop, so
// that a test of write protection means the same whoever runs it. A user who
// is not root is such a user already and nothing changes. Root, whom
// permissions do not stop, hands the folder and all in it to "nobody" and
// takes nobody's ids as its effective ones, taking its own back at the end.
class UnprivilegedUser {
public:
    explicit UnprivilegedUser(const QString& ownFolder) {
        if (::geteuid() != 0)
            return;
        const struct passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        own(ownFolder, uid, gid);
        QDirIterator all(ownFolder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            own(all.next(), uid, gid);
        m_dropped = ::setegid(gid) == 0 && ::seteuid(uid) == 0;
        // The folder must be reachable as that user: a temporary folder
        // under a private one would not be.
        m_usable =
            m_dropped && ::access(QFile::encodeName(ownFolder).constData(), W_OK | X_OK) == 0;
    }
    ~UnprivilegedUser() {
        // Nothing more to do should either fail: the test then goes on as it is.
        if (::geteuid() != m_realUid && ::seteuid(m_realUid) != 0)
            return;
        if (::getegid() != m_realGid && ::setegid(m_realGid) != 0)
            return;
    }
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

    // False when root could not become that user or reach the folder as it.
    bool usable() const { return ::geteuid() != 0 && (m_usable || !m_dropped); }

private:
    static void own(const QString& path, uid_t uid, gid_t gid) {
        // One that cannot be handed over shows in the test as a refused write.
        if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0)
            return;
    }

    const uid_t m_realUid = ::getuid();
    const gid_t m_realGid = ::getgid();
    bool m_dropped = false;
    bool m_usable = false;
};
