// Where the shell hands a new game's map over to the map played. Null: every game reads
// Media/Game/map.dat, as the game always has. A program given another map fills it in.
#pragma once

struct MapHookSet {
    void (*readMap)();  // in SetUpNewGame instead of ReadMap: fills TileMap, MapWidth and MapHeight
};

extern MapHookSet MapHooks;  // null until a map other than the shipped one is played
