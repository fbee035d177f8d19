#include "ThreadExitDestructors.h"

#include <atomic>
#include <dlfcn.h>

namespace {
std::atomic<int> registered{0};
using Register = int (*)(void (*)(void*), void*, void*);
} // namespace

// Stands in front of glibc's, which the C++ runtime calls for every
// thread_local object with a destructor, and hands each call on to it.
// Visible whatever the build hides, or the runtime's call never reaches it.
extern "C" __attribute__((visibility("default"))) int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso) {
    static const auto next =
        reinterpret_cast<Register>(::dlsym(RTLD_NEXT, "__cxa_thread_atexit_impl"));
    registered.fetch_add(1);
    return next(destructor, object, dso);
}

int threadExitDestructors() {
    return registered.load();
}
