/*
 * Turns a map's number into play: the server's summary and file are fetched, the file is parsed
 * and its identity computed here, and only a match with the summary's identity reaches
 * PlayMapBytes. A failure at one step skips the later ones, and its reason ends up in
 * PlayBoardMap's single stderr line.
 */
#include "records_client/board_map.h"

#include <cstdio>
#include <string>

#include "maps/map_file.h"
#include "maps/map_identity.h"
#include "maps/map_play.h"
#include "records_client/board_client.h"

// The text lives in one static string, so a returned pointer holds only until the next call.
const char* BoardServerOf(const char* server) {
    static std::string chosen;
    std::string fileName;
    chosen.clear();
    ReadBoardSettings(BoardSettingsFileName, &chosen, &fileName);
    // Only null leaves the settings' server standing; an empty string replaces it, and
    // PlayBoardMap then fails without a request.
    if (server) chosen = server;
    return chosen.c_str();
}

// Checks the fetched file and plays it when it is the map the server names; false with why.
static bool PlayFetched(const BoardMap& map, char* why, size_t whySize) {
    static MapFile read;
    const uint8_t* bytes = (const uint8_t*)map.file.data();
    if (!ReadMapBytes(bytes, map.file.size(), &read, why, whySize)) return false;
    // A file that is not the map the server ranks would send runs no board of that map takes.
    uint64_t identity = MapIdentity(read);
    if (identity != map.identity) {
        snprintf(why, whySize, "the file sent is map %016llx, not %016llx as the server names it",
                 (unsigned long long)identity, (unsigned long long)map.identity);
        return false;
    }
    // The raw bytes go on, not `read`, which served only for the identity.
    return PlayMapBytes(bytes, map.file.size(), why, whySize);
}

bool PlayBoardMap(const char* server, long long mapId, const char* program) {
    BoardMap map;
    std::string failure;
    char why[512] = "";
    // Needs a non-null server.
    bool played = server[0] && ReadBoardMap(server, mapId, MapMaxFileBytes, &map, &failure);
    if (!server[0]) failure = "no board's server to fetch it from: give --records URL (or records_server in " +
                              std::string(BoardSettingsFileName) + ")";
    if (played && !PlayFetched(map, why, sizeof why)) {
        played = false;
        failure = why;
    }
    if (!played) {
        fprintf(stderr, "%s: map %lld: %s\n", program, mapId, failure.c_str());
        return false;
    }
    printf("%s: map %lld, %s by %s, from %s\n", program, mapId, map.name.empty() ? "unnamed" : map.name.c_str(),
           map.author.empty() ? "no one named" : map.author.c_str(), server);
    fflush(stdout);
    return true;
}
