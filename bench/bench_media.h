// Where the benchmarks find the generated media.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Sets SDL's dummy video and audio drivers and changes into the folder holding the generated
// "Media"; false when the media have not been generated.
inline bool EnterMediaRoot() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    if (stat((media + "/Game/map.dat").c_str(), &info) != 0) return false;
    std::string root = media.substr(0, media.rfind('/'));
    return chdir(root.c_str()) == 0;
}
