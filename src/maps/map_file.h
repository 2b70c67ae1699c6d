// A map file: the 100 rows the game reads, then, where the game never looks, the map's name,
// its author and a short description. Read from untrusted bytes: bounded, checked, and
// refused before it is read whole when it is too large.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum {
    MapCells = 100,                // columns and rows
    MapMaxFileBytes = 64 * 1024,   // a larger file is refused unread
    MapNameBytes = 48,             // the longest name kept, in bytes of UTF-8
    MapAuthorBytes = 48,           // the longest author kept
    MapDescriptionBytes = 280,     // the longest description kept
};

// A map as read: the grid as the game reads it, the characters as they were written (for the
// checker), and the words that travel with it.
struct MapFile {
    uint8_t tiles[MapCells][MapCells];       // [column][row]: the tile the game plays, 0 for none named
    uint8_t characters[MapCells][MapCells];  // [column][row]: the character written there, 0 past the row's end
    int rowLength[MapCells];                 // each row's length as written (kept up to the file's size)
    int rowCount;                            // rows present, 0 to 100
    char name[MapNameBytes + 1];             // NUL-terminated UTF-8, "" when the file names none
    char author[MapAuthorBytes + 1];
    char description[MapDescriptionBytes + 1];
};

// A map of grass everywhere, with every row whole and no words.
void ClearMapFile(MapFile* map);
// Puts tile t (0 to 43) in cell (x, y), as a map maker paints it.
void SetMapTile(MapFile* map, int x, int y, int t);
// Sets the name, author or description, cut to its bound at a character's edge, control
// characters and broken UTF-8 replaced.
void SetMapWords(char* field, size_t fieldBytes, const char* text, size_t length);
// Reads a map from bytes; false with a one-line reason for bytes that are no map file at all
// (empty, binary, too large). A map that reads may still be refused by the checker.
bool ReadMapBytes(const uint8_t* bytes, size_t size, MapFile* map, char* why, size_t whySize);
// The file's bytes, refusing one larger than MapMaxFileBytes before reading it, or not a
// plain file; false with a one-line reason.
bool ReadMapFileBytes(const char* path, std::string* bytes, char* why, size_t whySize);
// Reads the file at path, refusing one larger than MapMaxFileBytes before reading it.
bool ReadMapFile(const char* path, MapFile* map, char* why, size_t whySize);
// The file's bytes: 100 lines of 100 characters, then a "name:", "author:" and
// "description:" line for each that is not empty. A map without words writes exactly the
// 10100 bytes the game ships.
std::string WriteMapBytes(const MapFile& map);
// Writes the map to path without ever leaving half a file; false when it cannot.
bool WriteMapFile(const char* path, const MapFile& map);
// The canonical rows: what the game plays, as 100 lines of 100 tile characters.
std::string MapRowsText(const MapFile& map);
