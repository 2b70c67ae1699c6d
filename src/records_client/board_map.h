// Playing one of the board's published maps, fetched by its number from the board's server:
// the file checked by the maps' own checker and played only when it is the very map the
// server names, so that the runs made on it rank on that map's boards.
#pragma once

// The board's server the game sends to: server when given, else records_server of the settings
// file; "" when neither names one.
const char* BoardServerOf(const char* server);
// Fetches published map mapId from server and plays it in every game from now on, exactly as a
// map file given; false after telling why in one line on stderr, as "program: map N: reason".
bool PlayBoardMap(const char* server, long long mapId, const char* program);
