#include "Main.h"

#include "batch/run/principale.h"

#include <QCoreApplication>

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
    QCoreApplication application(argc, argv);
    return runBatch(QCoreApplication::arguments().mid(1), /*processEnds=*/true);
}

} // namespace renditor::principale
