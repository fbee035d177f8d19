#include "WindowsLibrary.h"

#include "common/Version.h"
#include "windows/WindowMode.h"

extern "C" __attribute__((visibility("default"))) const renditor::WindowsLibrary*
renditor_windows_library_1() {
    static const renditor::WindowsLibrary library{renditor::VersionText, renditor::openMainWindow};
    return &library;
}
