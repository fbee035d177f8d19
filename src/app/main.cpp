#include "common/Version.h"

#include <cstdio>

int main(int argc, char** /*argv*/) {
    if (argc < 2) {
        std::printf("Renditor %d.%d.%d: la finestra principale non e' ancora disponibile.\n",
                    renditor::VersionMajor, renditor::VersionMinor, renditor::VersionRevision);
        return 0;
    }
    std::fprintf(stderr, "Renditor: la procedura batch non e' ancora disponibile.\n");
    return 2;
}
