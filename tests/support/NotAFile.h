#pragma once

#include <sys/stat.h>
#include <unistd.h>

// What may stand under a file's name without being a regular file, with the
// reason the program gives for each and the type it has: a folder, a FIFO
// (which a reader must never open: it would wait for a writer) and a device,
// reached through a link.
struct NotAFile {
    const char* reason;
    bool (*make)(const char* path);
    mode_t type;
};

inline constexpr NotAFile NotAFiles[] = {
    {"è una cartella, non un file", [](const char* p) { return ::mkdir(p, 0700) == 0; }, S_IFDIR},
    {"è una pipe con nome (FIFO), non un file",
     [](const char* p) { return ::mkfifo(p, 0600) == 0; }, S_IFIFO},
    {"è un dispositivo, non un file", [](const char* p) { return ::symlink("/dev/null", p) == 0; },
     S_IFCHR},
};
