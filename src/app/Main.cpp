#include "Main.h"

#include "batch/run/principale.h"

#include "platform/FileWriting.h"

#include <QCoreApplication>
#include <new>
#include <unistd.h>

namespace renditor::principale {

namespace {

bool isWindowMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* p = argv[i]; *p; ++p)
            if (*p != ' ' && *p != '\t')
                return false;
    return true;
}

} // namespace

int Main(int argc, char** argv, WindowEntry openWindow) {
    if (isWindowMode(argc, argv))
        return openWindow(argc, argv);
    try {
        QCoreApplication application(argc, argv);
        return runBatch(QCoreApplication::arguments().mid(1), /*processEnds=*/true);
    } catch (const std::bad_alloc&) {
        // Before the run had its log, or around it: a run ends as out of
        // memory in its own steps.
        static constexpr char text[] = "renditor: ERRORE: memoria esaurita\n";
        [[maybe_unused]] const int error = writeAll(STDERR_FILENO, text, sizeof text - 1);
        return 1;
    }
}

} // namespace renditor::principale
