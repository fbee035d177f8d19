#include "WindowsOnDemand.h"

#include "platform/PrivateLibrary.h"
#include "windows/WindowsLibrary.h"

#include <cstdio>

namespace renditor {

int openWindowsOnDemand(int& argc, char** argv) {
    QString reason;
    const auto* const windows =
        privateLibraryTable<WindowsLibrary>(WindowsLibraryFile, WindowsLibraryEntry, reason);
    if (!windows) {
        std::fprintf(stderr,
                     "renditor: la finestra non si apre: %s.\n"
                     "Per un calcolo senza finestra: renditor FILE_DI_INPUT FORMATO [UPDATE]\n"
                     "(renditor --help per i dettagli).\n",
                     reason.toLocal8Bit().constData());
        return 1;
    }
    return windows->openMainWindow(argc, argv);
}

} // namespace renditor
