# The libraries of the Windows build, in place of the Linux build's pkg-config ones: SDL 1.2 and
# SDL_mixer cross-built by build-libs, SDL_image's IMG_Load through stb_image. Sets up the
# target the rest of the build links (PkgConfig::SDLALL).
set(QUORB_WINDOWS_LIBS "${CMAKE_SOURCE_DIR}/build-win/libs" CACHE PATH "SDL and SDL_mixer cross-built for Windows")
if(NOT EXISTS ${QUORB_WINDOWS_LIBS}/lib/libSDL.dll.a OR NOT EXISTS ${QUORB_WINDOWS_LIBS}/lib/libSDL_mixer.dll.a)
  message(FATAL_ERROR "QUORB_WINDOWS_LIBS must hold SDL and SDL_mixer for Windows (platform/windows/build-libs)")
endif()
get_filename_component(QUORB_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

add_library(quorbimage STATIC ${QUORB_PLATFORM_DIR}/common/stb_image_load.c)
target_include_directories(quorbimage PUBLIC ${QUORB_PLATFORM_DIR}/common/include ${QUORB_WINDOWS_LIBS}/include/SDL
                                      PRIVATE /usr/include/stb)

# nlohmann-json, header-only, from the build machine's Debian package (nlohmann-json3-dev), for
# the board's client: a folder of the build holding only a link to its headers is mingw's
# include path, so that the rest of the machine's /usr/include stays out of the Windows build.
find_path(QUORB_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORB_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps windows)")
endif()
set(QUORB_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${QUORB_JSON_INCLUDE})
file(CREATE_LINK ${QUORB_NLOHMANN_JSON_DIR}/nlohmann ${QUORB_JSON_INCLUDE}/nlohmann SYMBOLIC COPY_ON_ERROR)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUORB_JSON_INCLUDE})

# SDLmain supplies the entry point and calls the game's main (SDL.h renames it SDL_main).
add_library(PkgConfig::SDLALL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDLALL INTERFACE ${QUORB_WINDOWS_LIBS}/include/SDL)
# M_PI and the other math constants, which strict C++17 hides in Windows' math.h (glibc's
# show them to g++ anyway).
target_compile_definitions(PkgConfig::SDLALL INTERFACE main=SDL_main _USE_MATH_DEFINES)
target_link_libraries(PkgConfig::SDLALL INTERFACE quorbimage mingw32 ${QUORB_WINDOWS_LIBS}/lib/libSDLmain.a
  ${QUORB_WINDOWS_LIBS}/lib/libSDL_mixer.dll.a ${QUORB_WINDOWS_LIBS}/lib/libSDL.dll.a user32 gdi32 winmm)
# Every program's main becomes SDL_main with C linkage, also where main's file does not include
# SDL.h (which declares it so).
target_compile_options(PkgConfig::SDLALL INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include SDL_main.h>")
# A program's SDL_main may sit in a static library (the tests' shared main): asked for up front,
# it is taken from there before SDLmain, which calls it, is read.
target_link_options(PkgConfig::SDLALL INTERFACE -Wl,--undefined=SDL_main)

# POSIX calls the tools and tests make that Windows' C library spells differently.
set(QUORB_POSIX_SHIM ${CMAKE_CURRENT_LIST_DIR}/posix_shim.h)

# The SDL libraries go beside the programs (the game and tools, the tests), where Windows looks first.
foreach(program_dir ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/tests)
  file(COPY ${QUORB_WINDOWS_LIBS}/bin/SDL.dll ${QUORB_WINDOWS_LIBS}/bin/SDL_mixer.dll DESTINATION ${program_dir})
endforeach()
