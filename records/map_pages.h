// The maps as HTML pages, readable without JavaScript: /maps (each map's picture, the featured
// map first, paged) and /maps/{id} (its board with Watch and Race on every row, Play, the map
// file, medals and their holders, versions). Every text a player gave is escaped.
#pragma once
#include <string>
#include <vector>

#include "map_store.h"
#include "medals.h"

// Maps a page of /maps shows, and rows of a map's board on its page.
enum { MapsPageRows = 50 };

// One page of the maps list.
struct MapsPageView {
    std::vector<MapRecord> maps;
    std::string featured;  // the featured map's note (HTML); empty for none
    std::string order;  // newest or played
    int page;
    bool hasNext;
};

// A map's page.
struct MapPageView {
    MapRecord map;
    MedalTimes medals;
    std::vector<MapRecord> versions;
    long long players;
    std::vector<long long> holders;  // players holding author, gold, silver, bronze
    std::vector<BoardRow> rows;      // its all-time board's first rows
};

// The whole /maps page.
std::string MapsPageHtml(const MapsPageView& view);
// The whole /maps/{id} page.
std::string MapPageHtml(const MapPageView& view);
// The note the board pages show first while a map is featured; empty when none is (or the
// database does not answer: the board is shown without it).
std::string FeaturedNoteHtml(Storage* storage);
