// The POSIX calls the tools and tests make, in Windows' spelling. Forced into every tool and
// test source of the Windows build; the game's own code spells its few calls itself.
#pragma once
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef __cplusplus
#include <filesystem>
#include <system_error>
#endif

#ifdef __cplusplus
// Sets an environment variable (only when unset, or always with overwrite).
static inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// Removes an environment variable (an empty value removes it on Windows).
static inline int unsetenv(const char* name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

// Windows' mkdir has no mode: folders there take their rights from where they are made.
static inline int mkdir(const char* path, int) {
    return _mkdir(path);
}

// The local time of a moment, into the caller's record.
static inline struct tm* localtime_r(const time_t* moment, struct tm* local) {
    return localtime_s(local, moment) == 0 ? local : nullptr;
}

// A second name for a file (NTFS has hard links too).
static inline int link(const char* existing, const char* name) {
    std::error_code error;
    std::filesystem::create_hard_link(existing, name, error);
    return error ? -1 : 0;
}

// A symbolic link, where Windows allows the user to make one.
static inline int symlink(const char* target, const char* name) {
    std::error_code error;
    std::filesystem::create_symlink(target, name, error);
    return error ? -1 : 0;
}
#endif
#endif
