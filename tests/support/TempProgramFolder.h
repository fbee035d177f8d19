#pragma once

#include "TempFolder.h"
#include "platform/ProgramFolder.h"

// A temporary folder standing in for a portable program's own for the life of
// a test: everything the program reads and writes is in it.
class TempProgramFolder : public TempFolder {
public:
    TempProgramFolder() {
        renditor::setProgramFolder(path());
        renditor::setPathMode(renditor::PathMode::Portable);
    }
    ~TempProgramFolder() {
        renditor::setProgramFolder(QString());
        renditor::setPathMode(std::nullopt);
    }
};
