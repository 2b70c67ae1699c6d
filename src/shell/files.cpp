/*
 * Saves a file by writing a temporary one beside the target, flushing and closing it, then moving
 * it over the target. The other half builds player paths by plain joining, so the folder prefix
 * must end in a slash. The writer makes no folders: MakePlayerMapFolder has to succeed before the
 * first save into a new one.
 */
#include "shell/files.h"

#include <fcntl.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

// Windows' C library writes text mode unless told otherwise: every LF byte would gain a CR.
#ifndef O_BINARY
#define O_BINARY 0
#endif

// One write may take only part of the bytes: if 4 of 10 go, the next round offers the remaining 6.
// A result of 0 counts as failure, so the loop can't spin.
static bool WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, (unsigned)length);
        if (written <= 0) return false;
        bytes += written;
        length -= (size_t)written;
    }
    return true;
}

#ifdef _WIN32
// Windows has no fsync; _commit flushes the file's buffers to the disk.
static bool FlushToDisk(int fd) {
    return _commit(fd) == 0;
}

// Windows' rename refuses to replace an existing file: the move that replaces is the system's own.
static bool MoveIntoPlace(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
static bool FlushToDisk(int fd) {
    return fsync(fd) == 0;
}

static bool MoveIntoPlace(const char* from, const char* to) {
    return rename(from, to) == 0;
}
#endif

bool WriteFileAtomically(const char* path, const void* data, size_t size) {
    return WriteFileAtomicallyAs(path, data, size, 0644);
}

bool WriteFileAtomicallyAs(const char* path, const void* data, size_t size, int mode) {
    char tempPath[4096];
    // The process id keeps two running programs from sharing a temporary file.
    int length = snprintf(tempPath, sizeof tempPath, "%s.%ld.tmp", path, (long)getpid());
    if (length < 0 || length >= (int)sizeof tempPath) return false;
    int fd = open(tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, mode);
    if (fd < 0) return false;
    bool written = WriteAll(fd, (const char*)data, size) && FlushToDisk(fd);
    // close stands first so that the descriptor is released even after a failed write.
    written = close(fd) == 0 && written;
    if (written && MoveIntoPlace(tempPath, path)) return true;
    unlink(tempPath);
    return false;
}

char PlayerMapFolder[40] = "";

std::string PlayerFilePath(const char* name) { return std::string(PlayerMapFolder) + name; }

static bool MakeFolder(const char* path) {
#ifdef _WIN32
    int made = _mkdir(path);
#else
    int made = mkdir(path, 0755);
#endif
    struct stat info;
    // An existing folder makes mkdir fail but still counts as success; a plain file of that name
    // doesn't.
    return made == 0 || (stat(path, &info) == 0 && S_ISDIR(info.st_mode));
}

bool MakePlayerMapFolder() {
    if (!PlayerMapFolder[0]) return true;
    char path[sizeof PlayerMapFolder];
    snprintf(path, sizeof path, "%s", PlayerMapFolder);
    // Cuts the path at each slash in turn: "maps/ab/" makes "maps", then "maps/ab".
    for (char* slash = strchr(path, '/'); slash; slash = strchr(slash + 1, '/')) {
        *slash = 0;
        if (!MakeFolder(path)) return false;
        *slash = '/';
    }
    return true;
}
