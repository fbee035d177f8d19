#include "platform/PrivateLibrary.h"

#include <QString>

// The suite's runs in this process open the program's own libraries (the
// stylesheet step, the quote client's network side) from the build, as the
// program there does; those run as processes find them beside the program.
namespace {
[[maybe_unused]] const bool fromTheBuild = [] {
    renditor::privateLibrary::setFolder(QStringLiteral(RENDITOR_LIBRARY_DIR));
    return true;
}();
} // namespace
