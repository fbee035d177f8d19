#include "batch/principale.h"
#include "common/Version.h"

#include <cstdio>

namespace {

int openMainWindow(int& /*argc*/, char** /*argv*/) {
    std::printf("Renditor %d.%d.%d: la finestra principale non e' ancora disponibile.\n",
                renditor::VersionMajor, renditor::VersionMinor, renditor::VersionRevision);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return renditor::principale::Main(argc, argv, openMainWindow);
}
