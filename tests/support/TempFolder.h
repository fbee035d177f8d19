/*
 * Gives a test files of its own, named by paths relative to a temporary folder that path()
 * resolves for writing, reading and looking up alike.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary folder, removed with everything in it at the end of a test.
class TempFolder {
public:
    TempFolder() = default;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    void write(const QString& relative, const QByteArray& bytes) const {
        const QString file = path(relative);
        // Opening a QFile for writing creates the file but not its parent folders, so a nested
        // path needs them made first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }

    QByteArray read(const QString& relative) const {
        QFile in(path(relative));
        // A file that cannot be opened reads as empty; exists() tells it from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

private:
    QTemporaryDir m_dir;
};
