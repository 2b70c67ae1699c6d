#include "shell/frame_loop.h"

int main(int, char**) {
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    while (!QuitRequested) RunFrame();
    ShutDown();
    return 0;
}
