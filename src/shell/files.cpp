#include "shell/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

static bool WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written <= 0) return false;
        bytes += written;
        length -= (size_t)written;
    }
    return true;
}

bool WriteFileAtomically(const char* path, const void* data, size_t size) {
    char tempPath[4096];
    int length = snprintf(tempPath, sizeof tempPath, "%s.%ld.tmp", path, (long)getpid());
    if (length < 0 || length >= (int)sizeof tempPath) return false;
    int fd = open(tempPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool written = WriteAll(fd, (const char*)data, size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && rename(tempPath, path) == 0) return true;
    unlink(tempPath);
    return false;
}
