#pragma once

// The windows as a library of the program's own (platform/PrivateLibrary.h),
// opened only when the window is asked for, so that a batch run never maps
// the toolkit's libraries.
namespace renditor {

struct WindowsLibrary {
    const char* release;
    // openMainWindow (WindowMode.h).
    int (*openMainWindow)(int& argc, char** argv);
};

inline constexpr char WindowsLibraryFile[] = "librenditor-windows.so";
// Named after the table's shape: a library whose table differs has another.
inline constexpr char WindowsLibraryEntry[] = "renditor_windows_library_1";

} // namespace renditor
