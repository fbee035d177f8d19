#pragma once

#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary folder standing in for the program's own for the life of a test.
class TempProgramFolder {
public:
    TempProgramFolder() { renditor::setProgramFolder(m_dir.path()); }
    ~TempProgramFolder() { renditor::setProgramFolder(QString()); }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path(const QString& relative = QString()) const {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    void write(const QString& relative, const QByteArray& bytes) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }

    QByteArray read(const QString& relative) const {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

private:
    QTemporaryDir m_dir;
};
