// A library of the program's own as the tests make it: one table of this
// release, one of another, and a function that gives none.
#include "common/Version.h"

namespace {
struct Table {
    const char* release;
    int answer;
};
} // namespace

extern "C" __attribute__((visibility("default"))) const Table* renditor_test_this_release() {
    static const Table table{renditor::VersionText, 42};
    return &table;
}

extern "C" __attribute__((visibility("default"))) const Table* renditor_test_other_release() {
    static const Table table{"0.9.0", 0};
    return &table;
}

extern "C" __attribute__((visibility("default"))) const Table* renditor_test_no_table() {
    return nullptr;
}
