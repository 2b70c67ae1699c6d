// The maps over HTTP: publishing, finding and reading maps, their files and pictures, editing by
// the author, reports, the featured map and its board, the moderators' map actions, the boards'
// ?map=, and the pages /maps and /maps/{id}.
#pragma once
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "routes.h"

// Installs the public map routes (before the boards' own, so that /api/boards/featured is theirs).
void InstallMapRoutes(httplib::Server* server, RecordsContext* context);
// Installs the moderators' map routes (only with the admin token).
void InstallMapAdminRoutes(httplib::Server* server, RecordsContext* context);
// The route a map path is counted under in the metrics; empty for any other path.
std::string MapRouteOf(const std::string& path);
// The published map a board request names with ?map=ID (0 without one); false with the refusal sent.
bool ReadBoardMap(RecordsContext* context, const httplib::Request& req, httplib::Response& res, int board,
                  long long* mapId);
// A run's map and the medal it earned, added to its answer.
void AddRunMapFields(Storage* storage, const RunRecord& run, nlohmann::json* body);
