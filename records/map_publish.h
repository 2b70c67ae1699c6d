// Publishing a map: its author's won run, carrying the map, checked with the maps' checker and
// bounded before any verifier sees it, then stored with the map waiting for the run's verdict.
// And the maps a run may be sent on: those published here.
#pragma once
#include <cstdint>
#include <string>

#include "submissions.h"

// The longest map name and description, in characters.
enum { MaxMapNameCharacters = 48, MaxMapDescriptionCharacters = 500 };

// One POST /api/maps as received.
struct MapSubmission {
    std::string name;           // the author's player name
    std::string authorization;  // the Authorization header's value
    std::string bytes;          // the replay, carrying its map
    std::string mapName, description;  // as given with the request; empty: the map file's own
    long long versionOf;        // the author's map this is the next version of; 0 for none
    long long nowMs;
};

// Checks the map and its run and stores both; refusals say why in body["error"].
void SubmitMap(Storage* storage, const GameFacts& facts, long long queueMax, const MapSubmission& submission,
               SubmissionAnswer* answer);
// The published map a run's course hash names: true with its id, false with the refusal made
// (a map not published here, hidden, or its author banned).
bool FindRunMap(Storage* storage, uint64_t courseHash, long long* mapId, SubmissionAnswer* answer);
// Whether a map's name (required, short) or description may be stored; false with why.
bool CheckMapText(const std::string& text, bool isName, std::string* why);
