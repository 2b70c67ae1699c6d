#include "shell/frame_loop.h"

int main(int, char**) {
    if (!StartUp(0)) return 1;
    while (!QuitRequested) RunFrame();
    return 0;
}
