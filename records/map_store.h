// The players' maps as the database keeps them: each map's file and picture, its state (waiting
// for its author's run, held with it, published or refused), versions, boards of its own,
// reports, hiding with the audit trail, and the featured map. Every server sharing a database
// serves the same maps: nothing here is kept in memory.
#pragma once
#include <string>
#include <vector>

#include "storage.h"
#include "storage_core.h"

// A map as stored, with its author's name.
struct MapRecord {
    long long id;
    std::string identity;  // the course hash its runs name (16 hexadecimal digits)
    long long playerId;
    std::string author, name, description;
    std::string state;   // pending, held, published or refused
    std::string reason;  // why it is held or was refused; else empty
    bool hidden;         // a moderator hid it
    std::string hiddenReason;
    long long authorRun;
    int authorMs;        // the author's verified time, once published
    long long previousId;  // the version it follows; 0 for a first version
    int version;
    long long seriesId;  // the first version's id: every version shares it
    long long createdMs, publishedMs, runs;
    bool authorBanned;
};

// A map to store with its author's run.
struct NewMap {
    std::string identity, name, description, bytes, picture;
    long long previousId;  // the author's map it is the next version of; 0 for none
};

enum PublishResult { PublishStored, PublishNameTaken, PublishDuplicateRun, PublishKnownMap, PublishFailed };

// Which maps a list holds: "newest" or "played", by name (a part of it) or author; paged.
struct MapFilter {
    std::string order, name, author;
    long long offset;
    int limit;
};

// A map's featured time: a day or a week from a UTC midnight.
struct FeaturedRecord {
    long long id, mapId, fromMs, untilMs;
    std::string span, day;  // "day" or "week"; the first day, which names its board's period
};

// A reported map with its open reports.
struct ReportedMap {
    MapRecord map;
    long long reports;
    std::string lastReason;
};

// The schema's step that makes the tables.
const char* MapsSchema();
// The statements prepared beside the storage's own.
extern const StatementText MapStatements[];
extern const int MapStatementCount;

// The key a board of a map is kept under: the board's own name for the shipped map (0),
// "all:12" for map 12.
std::string MapBoardKey(const std::string& board, long long mapId);

// Stores the author's run and its map in one transaction: the map waits for the run's verdict.
// A map already stored by another author's run is left as it is (PublishKnownMap).
PublishResult PublishMap(Storage* storage, const NewRun& run, const NewMap& map, long long* mapId, long long* runId,
                         std::string* why);
// A map by id or by identity: 1 found, 0 none, -1 failed.
int FindMap(Storage* storage, long long mapId, MapRecord* map);
int FindMapByIdentity(Storage* storage, const std::string& identity, MapRecord* map);
// A map's file or picture: 1 found, 0 none, -1 failed.
int ReadStoredMap(Storage* storage, long long mapId, std::string* bytes);
int ReadMapPicture(Storage* storage, long long mapId, std::string* png);
// Whether the public sees the map: published, not hidden, its author not banned.
bool MapShown(const MapRecord& map);
// Published maps by the filter; false when the database failed.
bool ListMaps(Storage* storage, const MapFilter& filter, std::vector<MapRecord>* maps);
// Every version of a map's series, first first; false when the database failed.
bool ListVersions(Storage* storage, long long seriesId, std::vector<MapRecord>* maps);
// Changes a map's name and description: 1 done, 0 no such map, -1 failed.
int EditMap(Storage* storage, long long mapId, const std::string& name, const std::string& description);
// Players on a map's all-time board, and how many are at or under a time; false when failed.
bool CountMapBoard(Storage* storage, long long mapId, int atOrUnderMs, long long* players, long long* under);

// Within a verdict's transaction: settles a map whose author's run this is (published with its
// time when ranked, held with it, refused otherwise) and counts the run on its map.
SqlStatus SettleMapRun(Storage* storage, StorageConnection* c, long long mapId, long long runId,
                       const std::string& standing, int timeMs, std::string* why);
// Within a moderator's transaction: a held map is published with its author's run approved, and
// refused with it rejected or hidden.
SqlStatus SettleModeratedRun(Storage* storage, StorageConnection* c, long long runId, const std::string& after,
                             std::string* why);
// The server's copy of a map's file, inside a transaction.
SqlStatus ReadStoredMapBytes(Storage* storage, StorageConnection* c, long long mapId, std::string* bytes, std::string* why);
// Places a ranked run on its map's featured board when it was accepted while the map was featured.
SqlStatus PlaceOnFeatured(Storage* storage, StorageConnection* c, long long mapId, const BoardEntry& entry,
                          std::string* why);
// Makes a player's featured rows again from their runs as they stand (none for a banned name).
SqlStatus RecomputeFeatured(Storage* storage, StorageConnection* c, long long playerId, bool banned, std::string* why);

// ---- Reports and moderation

// A player's report of a map: 1 stored, 0 no such map shown, -1 failed.
int ReportMap(Storage* storage, long long mapId, const std::string& reporter, const std::string& reason, long long nowMs);
// Maps with open reports, most reported first; false when failed.
bool ListReportedMaps(Storage* storage, int limit, std::vector<ReportedMap>* maps);
// Hides or restores a map ("hide" with a reason, "restore"), or features it ("feature-day",
// "feature-week" from the day holding action.nowMs), with its audit row: the outcome as for runs.
void ModerateMap(Storage* storage, const ModerationAction& action, ModerationOutcome* outcome);
// The map featured at a moment: 1 found, 0 none, -1 failed.
int FeaturedAt(Storage* storage, long long atMs, FeaturedRecord* featured);
// The featured time that began on a day ("2026-12-18"): 1 found, 0 none, -1 failed.
int FeaturedOnDay(Storage* storage, const std::string& day, FeaturedRecord* featured);
