// What the server needs to know of a map, from the maps' library every program uses: whether it
// can be played (the checker), its identity (the course hash its replays name), its picture, the
// map a replay carries, and the input a verifier gets for a run on a published map (the
// server's own copy of the map, then the replay).
#pragma once
#include <cstdint>
#include <string>

#include "storage.h"

// A map file larger than this is refused before it is looked at further.
enum { MaxMapFileBytes = 64 * 1024 };
// A map's picture on the board's pages, in pixels a side.
enum { MapPictureSide = 300 };

// A map the checker accepted, with the facts that travel with it.
struct CheckedMap {
    std::string identity;     // the course hash, 16 lower-case hexadecimal digits
    std::string name;         // the name the file gives, or empty
    std::string description;  // the file's description, or empty
};

// The course hash as the maps are keyed by: 16 lower-case hexadecimal digits.
std::string MapIdentityText(uint64_t courseHash);
// Works out the masks and the tiles' pixels once, from the current folder's Media/ (the server
// runs from the folder holding it, as its verifiers do); false with why.
bool OpenMapFacts(std::string* why);
// Checks a map file as every program checks maps; false with its first defects.
bool CheckMapFile(const std::string& bytes, CheckedMap* map, std::string* why);
// The whole map as a PNG picture, drawn with the game's tiles; empty when it cannot be drawn.
std::string MapPicturePng(const std::string& bytes);
// The map a replay's bytes carry: 1 with the map's file, 0 none (a run on the shipped map), -1
// a file that cannot be read, its map part included (why).
int CarriedMap(const std::string& bytes, std::string* map, std::string* why);
// What a verifier reads on its standard input for a claim: the replay as stored on the shipped
// map; on a published map the replay carrying the server's own copy of the map in place of any
// it brought, and for a run carried over from an older version, naming the new map (so that it
// is played there).
std::string VerifierInput(const RunClaim& claim);
