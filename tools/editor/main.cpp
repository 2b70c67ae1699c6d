// quorb-editor [FILE]: the map editor. It works in the folder the game starts from (its
// Media), edits FILE (a new map when none is given) and plays it in the game at a key press.
// SDL.h renames main where SDL must start the program itself (Windows).
#include <SDL.h>

#include "editor/editor_main.h"

int main(int argc, char** argv) { return RunEditor(argc, argv); }
