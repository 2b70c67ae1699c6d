/*
 * Keeps maps, their versions, reports and featured times in SQL, and moves a map from pending to
 * published, held or refused as its author's run is judged. PublishMap stores run and map
 * together; SettleMapRun later applies the verdict, and SettleModeratedRun decides a held map. A
 * new version that gets published queues the best runs of the version before it on itself.
 * Functions that take a StorageConnection work inside the caller's transaction; the others run
 * single statements or open a transaction of their own. Statements are found by their place in a
 * table that must keep the enum's order.
 */
#include "map_store.h"

#include "boards.h"
#include "players.h"

static const long long DayMs = 86400 * 1000LL;
// Runs of an older version carried to a new one: each player's best, at most this many.
static const int MostCarried = 1000;

// The players and runs tables must exist first, since these tables refer to players and two
// columns are added to runs. {ID} and {BYTES} are not SQL and have to be replaced before the text
// is run.
const char* MapsSchema() {
    // identity is UNIQUE, so one map can be stored once only, even when two uploads race. hidden
    // is NULL for a shown map and otherwise holds the moderator's reason. series_id is 0 only
    // until the row's own id is known. A featured day is UNIQUE because it names that time's
    // board. The index on runs leaves out those without a map.
    return "CREATE TABLE maps (id {ID}, identity TEXT NOT NULL UNIQUE, player_id BIGINT NOT NULL REFERENCES players(id),"
           " name TEXT NOT NULL, description TEXT NOT NULL, bytes {BYTES} NOT NULL, picture {BYTES} NOT NULL,"
           " state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', hidden TEXT, author_run BIGINT NOT NULL,"
           " author_ms INTEGER NOT NULL DEFAULT 0, previous_id BIGINT, version INTEGER NOT NULL DEFAULT 1,"
           " series_id BIGINT NOT NULL DEFAULT 0, created_ms BIGINT NOT NULL, published_ms BIGINT NOT NULL DEFAULT 0,"
           " runs_count BIGINT NOT NULL DEFAULT 0);"
           "CREATE INDEX maps_newest ON maps (state, published_ms, id);"
           "CREATE INDEX maps_played ON maps (state, runs_count, id);"
           "CREATE INDEX maps_by_author ON maps (player_id, id);"
           "CREATE INDEX maps_by_series ON maps (series_id, version);"
           "CREATE INDEX maps_by_author_run ON maps (author_run);"
           "ALTER TABLE runs ADD COLUMN map_id BIGINT;"
           "ALTER TABLE runs ADD COLUMN carried_from BIGINT;"
           "CREATE INDEX runs_by_map ON runs (map_id, id) WHERE map_id IS NOT NULL;"
           "CREATE TABLE map_reports (id {ID}, map_id BIGINT NOT NULL REFERENCES maps(id), reporter TEXT NOT NULL,"
           " reason TEXT NOT NULL, at_ms BIGINT NOT NULL, open INTEGER NOT NULL DEFAULT 1);"
           "CREATE INDEX map_reports_open ON map_reports (open, map_id);"
           "CREATE INDEX map_reports_by_reporter ON map_reports (reporter, map_id);"
           "CREATE TABLE featured (id {ID}, map_id BIGINT NOT NULL REFERENCES maps(id), from_ms BIGINT NOT NULL,"
           " until_ms BIGINT NOT NULL, span TEXT NOT NULL, day TEXT NOT NULL UNIQUE, actor TEXT NOT NULL,"
           " at_ms BIGINT NOT NULL);"
           "CREATE INDEX featured_by_time ON featured (from_ms, until_ms);";
}

// Each value is an index into MapStatements, so a new one goes to the same position in both. The
// static_assert compares only the counts; two swapped entries would still compile.
enum MapStatement {
    MsFindMap, MsFindByIdentity, MsAddMap, MsSeries, MsMapBytes, MsMapPicture,
    MsSetRunMap, MsSettleAuthor, MsCountRun, MsApproveAuthor, MsRefuseAuthor, MsRetryMap,
    MsListNewest, MsListPlayed, MsVersions, MsEditMap, MsCountBoard, MsCountUnder,
    MsCarryCandidates, MsCopyReplay, MsCarryRun,
    MsAddReport, MsReportsBy, MsReported, MsCloseReports, MsHide, MsRestore,
    MsAddFeature, MsFeatureAt, MsFeatureOfMapAt, MsFeatureOnDay, MsFeatureOverlap, MsPlayerFeatures, MsBestInWindow, MsPlayersInWindow,
    MapStatementTotal
};

// MapOf reads these 19 columns by position, r[0] to r[18], so a column added or moved here must
// change there too. The two CASE columns turn NULL or text into 0 or 1.
#define MAP_COLUMNS                                                                                             \
    "SELECT maps.id, maps.identity, maps.player_id, players.name, maps.name, maps.description, maps.state,"   \
    " maps.reason, CASE WHEN maps.hidden IS NULL THEN 0 ELSE 1 END, COALESCE(maps.hidden, ''), maps.author_run," \
    " maps.author_ms, COALESCE(maps.previous_id, 0), maps.version, maps.series_id, maps.created_ms,"           \
    " maps.published_ms, maps.runs_count, CASE WHEN players.ban_reason IS NULL THEN 0 ELSE 1 END"             \
    " FROM maps JOIN players ON players.id = maps.player_id"
// The public lists: published, shown, an author not banned; by a part of the name and by author.
#define MAP_LIST_FILTER                                                                                        \
    " WHERE maps.state = 'published' AND maps.hidden IS NULL AND players.ban_reason IS NULL"                  \
    " AND (CAST(? AS TEXT) = '' OR lower(maps.name) LIKE ? ESCAPE '!') AND (CAST(? AS TEXT) = '' OR players.name_key = ?)"

// Updates that carry a condition end in RETURNING, so an empty result tells the caller that the
// condition no longer held, for example that a map was not pending any more. The last flag is set
// for just the two statements that read the binary columns. Parameters are bound in the order of
// the question marks, and a value used twice is bound twice.
const StatementText MapStatements[] = {
    {MAP_COLUMNS " WHERE maps.id = ?", nullptr, false},
    {MAP_COLUMNS " WHERE maps.identity = ?", nullptr, false},
    {"INSERT INTO maps (identity, player_id, name, description, bytes, picture, state, author_run, previous_id,"
     " version, series_id, created_ms) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?) RETURNING id",
     nullptr, false},
    {"UPDATE maps SET series_id = id WHERE id = ? AND series_id = 0", nullptr, false},
    {"SELECT bytes FROM maps WHERE id = ?", nullptr, true},
    {"SELECT picture FROM maps WHERE id = ?", nullptr, true},
    {"UPDATE runs SET map_id = ? WHERE id = ?", nullptr, false},
    // Only a map still waiting for this very run is settled by its verdict.
    {"UPDATE maps SET state = ?, reason = ?, author_ms = ?, published_ms = ? WHERE id = ? AND author_run = ?"
     " AND state = 'pending' RETURNING state, COALESCE(previous_id, 0), identity",
     nullptr, false},
    {"UPDATE maps SET runs_count = runs_count + 1 WHERE id = ?", nullptr, false},
    {"UPDATE maps SET state = 'published', reason = '', published_ms = ?,"
     " author_ms = (SELECT time_ms FROM runs WHERE runs.id = ?) WHERE author_run = ? AND state = 'held'"
     " RETURNING id, COALESCE(previous_id, 0), identity",
     nullptr, false},
    {"UPDATE maps SET state = 'refused', reason = ? WHERE author_run = ? AND state = 'held' RETURNING id", nullptr, false},
    // A refused map is the author's to send again with another run.
    {"UPDATE maps SET state = 'pending', reason = '', author_run = ?, player_id = ?, name = ?, description = ?"
     " WHERE id = ? AND state = 'refused' RETURNING id",
     nullptr, false},
    {MAP_COLUMNS MAP_LIST_FILTER " ORDER BY maps.published_ms DESC, maps.id DESC LIMIT ? OFFSET ?", nullptr, false},
    {MAP_COLUMNS MAP_LIST_FILTER " ORDER BY maps.runs_count DESC, maps.id DESC LIMIT ? OFFSET ?", nullptr, false},
    {MAP_COLUMNS " WHERE maps.series_id = ? ORDER BY maps.version, maps.id", nullptr, false},
    {"UPDATE maps SET name = ?, description = ? WHERE id = ? RETURNING id", nullptr, false},
    {"SELECT COUNT(*) FROM board WHERE board = ? AND period = 'all'", nullptr, false},
    {"SELECT COUNT(*) FROM board WHERE board = ? AND period = 'all' AND time_ms <= ?", nullptr, false},
    // Each player's best ranked run of the older version, from its board.
    {"SELECT runs.id, runs.player_id, runs.sha256, runs.frames, runs.accepted_ms, runs.day, runs.month"
     " FROM board JOIN runs ON runs.id = board.run_id WHERE board.board = ? AND board.period = 'all'"
     " ORDER BY board.place LIMIT ?",
     nullptr, false},
    {"INSERT INTO replays (sha256, bytes) SELECT ?, bytes FROM replays WHERE sha256 = ?"
     " ON CONFLICT (sha256) DO NOTHING",
     nullptr, false},
    {"INSERT INTO runs (player_id, sha256, state, frames, accepted_ms, day, month, map_id, carried_from)"
     " VALUES (?, ?, 'queued', ?, ?, ?, ?, ?, ?) ON CONFLICT (sha256) DO NOTHING",
     nullptr, false},
    {"INSERT INTO map_reports (map_id, reporter, reason, at_ms) VALUES (?, ?, ?, ?)", nullptr, false},
    {"SELECT COUNT(*) FROM map_reports WHERE reporter = ? AND map_id = ? AND open = 1", nullptr, false},
    {"SELECT map_id, COUNT(*), MAX(id) FROM map_reports WHERE open = 1 GROUP BY map_id ORDER BY COUNT(*) DESC,"
     " map_id LIMIT ?",
     nullptr, false},
    {"UPDATE map_reports SET open = 0 WHERE map_id = ? AND open = 1", nullptr, false},
    {"UPDATE maps SET hidden = ? WHERE id = ? AND hidden IS NULL RETURNING id", nullptr, false},
    {"UPDATE maps SET hidden = NULL WHERE id = ? AND hidden IS NOT NULL RETURNING id", nullptr, false},
    {"INSERT INTO featured (map_id, from_ms, until_ms, span, day, actor, at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)", nullptr,
     false},
    {"SELECT id, map_id, from_ms, until_ms, span, day FROM featured WHERE from_ms <= ? AND until_ms > ?"
     " ORDER BY from_ms DESC LIMIT 1",
     nullptr, false},
    {"SELECT id, map_id, from_ms, until_ms, span, day FROM featured WHERE map_id = ? AND from_ms <= ? AND until_ms > ?"
     " LIMIT 1",
     nullptr, false},
    {"SELECT id, map_id, from_ms, until_ms, span, day FROM featured WHERE day = ?", nullptr, false},
    {"SELECT COUNT(*) FROM featured WHERE from_ms < ? AND until_ms > ?", nullptr, false},
    {"SELECT DISTINCT featured.id, featured.map_id, featured.from_ms, featured.until_ms, featured.span, featured.day"
     " FROM featured JOIN runs ON runs.map_id = featured.map_id WHERE runs.player_id = ? AND runs.standing IS NOT NULL",
     nullptr, false},
    {"SELECT id, time_ms, kills, accepted_ms FROM runs WHERE player_id = ? AND map_id = ? AND standing = 'ranked'"
     " AND accepted_ms >= ? AND accepted_ms < ? ORDER BY time_ms, id LIMIT 1",
     nullptr, false},
    {"SELECT DISTINCT runs.player_id FROM runs JOIN players ON players.id = runs.player_id WHERE runs.map_id = ?"
     " AND runs.standing = 'ranked' AND runs.accepted_ms >= ? AND runs.accepted_ms < ? AND players.ban_reason IS NULL",
     nullptr, false},
};
const int MapStatementCount = sizeof MapStatements / sizeof MapStatements[0];
static_assert(sizeof MapStatements / sizeof MapStatements[0] == MapStatementTotal, "one text for every map statement");

// Map statements are numbered after the core ones in one shared range: MsAddMap, index 2 here, is
// CoreStatementCount + 2 to the storage.
static int At(int statement) { return CoreStatementCount + statement; }

// For statements that must succeed or fail together with others on the caller's connection.
static SqlStatus Run(Storage* storage, StorageConnection* c, int statement, const std::vector<SqlParam>& params,
                     SqlRows* rows, std::string* why) {
    return StorageRun(storage, c, At(statement), params, rows, why);
}

// For a single statement outside a transaction; the reason for a failure is not passed on, only
// the status.
static SqlStatus RunAlone(Storage* storage, int statement, const std::vector<SqlParam>& params, SqlRows* rows) {
    return StorageRunAlone(storage, At(statement), params, rows);
}

static long long Number(const std::string& text) { return SqlNumber(text); }

// Keeps each map's board apart inside the one board table: "all" with map 7 becomes "all:7", while
// map 0, the shipped one, keeps the plain "all".
std::string MapBoardKey(const std::string& board, long long mapId) {
    return mapId ? board + ":" + std::to_string(mapId) : board;
}

// Filled by position on both sides: the indexes follow MAP_COLUMNS and the values follow
// MapRecord's fields.
static MapRecord MapOf(const SqlRow& r) {
    return MapRecord{Number(r[0]),  r[1],          Number(r[2]),  r[3],          r[4],          r[5],
                     r[6],          r[7],          Number(r[8]) != 0, r[9],      Number(r[10]), (int)Number(r[11]),
                     Number(r[12]), (int)Number(r[13]), Number(r[14]), Number(r[15]), Number(r[16]), Number(r[17]),
                     Number(r[18]) != 0};
}

// Gives -1 when the database fails, 0 for no such map and 1 for a find; the record is written only
// on 1. The key must be a unique column, as only the first row is looked at.
static int ReadOne(Storage* storage, int statement, const SqlParam& key, MapRecord* map) {
    SqlRows rows;
    if (RunAlone(storage, statement, {key}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *map = MapOf(rows[0]);
    return 1;
}

int FindMap(Storage* storage, long long mapId, MapRecord* map) { return ReadOne(storage, MsFindMap, SqlInt(mapId), map); }

int FindMapByIdentity(Storage* storage, const std::string& identity, MapRecord* map) {
    return ReadOne(storage, MsFindByIdentity, SqlStr(identity), map);
}

// Uses the same three results. A row whose bytes are empty still gives 1, so a caller that needs
// content must test for it.
static int ReadBytes(Storage* storage, int statement, long long mapId, std::string* bytes) {
    SqlRows rows;
    if (RunAlone(storage, statement, {SqlInt(mapId)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *bytes = rows[0][0];
    return 1;
}

int ReadStoredMap(Storage* storage, long long mapId, std::string* bytes) { return ReadBytes(storage, MsMapBytes, mapId, bytes); }

int ReadMapPicture(Storage* storage, long long mapId, std::string* png) {
    return ReadBytes(storage, MsMapPicture, mapId, png);
}

// The single test for what the public may see. The first line of conditions in MAP_LIST_FILTER
// says the same in SQL, and the two must change together.
bool MapShown(const MapRecord& map) { return map.state == "published" && !map.hidden && !map.authorBanned; }

// The series a new map joins: its previous version's, or its own (set once its id is known).
static SqlStatus AddMapRow(Storage* storage, StorageConnection* c, const NewMap& map, long long playerId, long long runId,
                           long long acceptedMs, long long* mapId, std::string* why) {
    SqlRows rows;
    MapRecord previous = {};
    // Read within the same transaction as the insert, so the version number follows from the row
    // as it stands now.
    if (map.previousId) {
        SqlStatus s = Run(storage, c, MsFindMap, {SqlInt(map.previousId)}, &rows, why);
        // A previous version that does not exist comes back as a success without rows; it is
        // turned into a failure so that no map is stored with a broken chain.
        if (s != SqlDone || rows.empty()) return s == SqlDone ? SqlFailed : s;
        previous = MapOf(rows[0]);
    }
    // After version 2 of series 5 comes version 3 of series 5. A first map gets version 1 and
    // series 0, a mark that the next statement replaces.
    SqlStatus s = Run(storage, c, MsAddMap,
                      {SqlStr(map.identity), SqlInt(playerId), SqlStr(map.name), SqlStr(map.description),
                       SqlBlob(map.bytes), SqlBlob(map.picture), SqlInt(runId),
                       map.previousId ? SqlInt(map.previousId) : SqlNothing(), SqlInt(map.previousId ? previous.version + 1 : 1),
                       SqlInt(map.previousId ? previous.seriesId : 0), SqlInt(acceptedMs)},
                      &rows, why);
    if (s != SqlDone) return s;
    *mapId = Number(rows[0][0]);
    // Touches only a row whose series is still 0, giving it its own id; for a later version it
    // changes nothing.
    return Run(storage, c, MsSeries, {SqlInt(*mapId)}, &rows, why);
}

// Stores the author's run and the map in one transaction, so that neither exists without the
// other. When the map is known already and not refused, nothing is stored and mapId names the
// known one.
PublishResult PublishMap(Storage* storage, const NewRun& run, const NewMap& map, long long* mapId, long long* runId,
                         std::string* why) {
    PublishResult result = PublishFailed;
    MapRecord known;
    // This look comes before the transaction, so another request may act in between. The unique
    // identity and the state condition in MsRetryMap catch that case as a conflict.
    int found = FindMapByIdentity(storage, map.identity, &known);
    if (found < 0) return PublishFailed;
    if (found && known.state != "refused") return *mapId = known.id, PublishKnownMap;
    NewRun stored = run;
    // A refused map sent again has its number already, so the run can carry it from the start; for
    // a new map it stays 0 and is filled in at the end.
    stored.mapId = found ? known.id : 0;
    AddResult refusal = AddFailed;
    SqlStatus status = StorageTransaction(storage, why, [&](StorageConnection* c) {
        long long playerId = 0;
        // The run goes first, because the map's row needs the ids of both the player and the run.
        SqlStatus s = AddRunIn(storage, c, stored, &playerId, runId, &refusal, why);
        if (s != SqlDone) return s;
        SqlRows rows;
        if (found) {
            *mapId = known.id;
            // The row keeps its number, bytes, picture and version, as an equal identity means the
            // same map; only the waiting run, the player and the texts are replaced.
            s = Run(storage, c, MsRetryMap,
                    {SqlInt(*runId), SqlInt(playerId), SqlStr(map.name), SqlStr(map.description), SqlInt(known.id)}, &rows, why);
            // No row means the map left the refused state meanwhile. Reporting a conflict keeps
            // the transaction from ending as a success with a run that no map waits for.
            return s == SqlDone && rows.empty() ? SqlConflict : s;
        }
        s = AddMapRow(storage, c, map, playerId, *runId, run.acceptedMs, mapId, why);
        // The run itself was accepted, so a conflict here belongs to the map. Clearing the refusal
        // makes the tests below report a known map and not a duplicate run or a taken name.
        if (s == SqlConflict) refusal = AddFailed;
        // The map's number is known only now that its row holds the run's.
        if (s == SqlDone) s = Run(storage, c, MsSetRunMap, {SqlInt(*mapId), SqlInt(*runId)}, &rows, why);
        return s;
    });
    // The refusal is tested before the bare conflict, because it names the cause more exactly.
    // What matches no case stays PublishFailed.
    if (status == SqlDone) result = PublishStored;
    else if (refusal == AddNameTaken) result = PublishNameTaken;
    else if (refusal == AddDuplicate) result = PublishDuplicateRun;
    else if (status == SqlConflict) result = PublishKnownMap;
    return result;
}

// A LIKE pattern matching any name holding the text, its wildcards taken as they are.
static std::string ContainsPattern(const std::string& text) {
    // The text "50%_A" becomes "%50!%!_a%". The mark "!" is the one MAP_LIST_FILTER names after
    // ESCAPE, so the two must agree. Only A to Z are lowered here; other bytes pass unchanged.
    std::string pattern = "%";
    for (char ch : text) {
        char lower = ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
        if (lower == '%' || lower == '_' || lower == '!') pattern += '!';
        pattern += lower;
    }
    return pattern + "%";
}

// The list is cleared only after the query succeeded, so on false the caller's vector is as it
// was.
static bool ReadMaps(Storage* storage, int statement, const std::vector<SqlParam>& params, std::vector<MapRecord>* maps) {
    SqlRows rows;
    if (RunAlone(storage, statement, params, &rows) != SqlDone) return false;
    maps->clear();
    for (const SqlRow& r : rows) maps->push_back(MapOf(r));
    return true;
}

// An empty name or author switches its condition off in the SQL, which is why each is bound twice:
// once for the test for empty and once for the match. Orders other than "played" list the newest
// first.
bool ListMaps(Storage* storage, const MapFilter& f, std::vector<MapRecord>* maps) {
    // Compared with players.name_key, so the name must go through the same key function; an empty
    // one skips it to stay empty.
    std::string author = f.author.empty() ? std::string() : PlayerNameKey(f.author);
    return ReadMaps(storage, f.order == "played" ? MsListPlayed : MsListNewest,
                    {SqlStr(f.name), SqlStr(ContainsPattern(f.name)), SqlStr(author), SqlStr(author), SqlInt(f.limit),
                     SqlInt(f.offset)},
                    maps);
}

// Returns versions in whatever state, hidden ones included, so a caller that shows them has to
// choose with MapShown.
bool ListVersions(Storage* storage, long long seriesId, std::vector<MapRecord>* maps) {
    return ReadMaps(storage, MsVersions, {SqlInt(seriesId)}, maps);
}

// The id returned by the update tells a changed row (1) from a number that does not exist (0).
int EditMap(Storage* storage, long long mapId, const std::string& name, const std::string& description) {
    SqlRows rows;
    if (RunAlone(storage, MsEditMap, {SqlStr(name), SqlStr(description), SqlInt(mapId)}, &rows) != SqlDone) return -1;
    return rows.empty() ? 0 : 1;
}

// The total does not depend on the time given. Both results are written only after both counts
// succeeded, and as a COUNT gives one row even for an empty board, no rows is taken as a failure.
bool CountMapBoard(Storage* storage, long long mapId, int atOrUnderMs, long long* players, long long* under) {
    SqlRows all, some;
    std::string board = MapBoardKey("all", mapId);
    if (RunAlone(storage, MsCountBoard, {SqlStr(board)}, &all) != SqlDone || all.empty()) return false;
    if (RunAlone(storage, MsCountUnder, {SqlStr(board), SqlInt(atOrUnderMs)}, &some) != SqlDone || some.empty())
        return false;
    *players = Number(all[0][0]);
    *under = Number(some[0][0]);
    return true;
}

// ---- Verdicts and versions

// The older version's best runs queued again on the new one, each under a file name of its own
// (the same bytes), with its player and date: only those that verify there will rank.
static SqlStatus CarryOver(Storage* storage, StorageConnection* c, long long mapId, long long previousId,
                           const std::string& identity, std::string* why) {
    SqlRows candidates, rows;
    // The board holds one row per player, so this yields each player's best run, the best places
    // first, which are the ones kept when the limit cuts the list.
    SqlStatus s = Run(storage, c, MsCarryCandidates, {SqlStr(MapBoardKey("all", previousId)), SqlInt(MostCarried)},
                      &candidates, why);
    // Ends at the first failure and hands that status up, so the caller's transaction does not go
    // on with part of the runs.
    for (size_t i = 0; i < candidates.size() && s == SqlDone; i++) {
        const SqlRow& r = candidates[i];
        // Runs and replays are unique by sha256, so the same bytes need a second name. Hashing the
        // old name, "@" and the new map's identity gives one that is always the same for this
        // pair, so repeating the step meets the existing rows and adds nothing.
        std::string key = r[2] + "@" + identity;
        std::string sha = Sha256Hex(key.data(), key.size());
        s = Run(storage, c, MsCopyReplay, {SqlStr(sha), SqlStr(r[2])}, &rows, why);
        // The copied replay is stored before the run that names it. The run starts as queued,
        // without a time, but keeps its accepted time, day and month, and notes the old run's id
        // in carried_from.
        if (s == SqlDone)
            s = Run(storage, c, MsCarryRun,
                    {SqlInt(Number(r[1])), SqlStr(sha), SqlInt(Number(r[3])), SqlInt(Number(r[4])), SqlStr(r[5]),
                     SqlStr(r[6]), SqlInt(mapId), SqlInt(Number(r[0]))},
                    &rows, why);
    }
    return s;
}

// Both statements that publish a map return the previous id in column 1 and the identity in column
// 2; column 0 differs between them and is not read here. A previous id of 0 means a first version
// with nothing to carry.
static SqlStatus AfterPublished(Storage* storage, StorageConnection* c, const SqlRow& settled, long long mapId,
                                std::string* why) {
    long long previousId = Number(settled[1]);
    return previousId ? CarryOver(storage, c, mapId, previousId, settled[2], why) : SqlDone;
}

// Called with the verdict on a run of the map, whether its author's or another player's.
// MsSettleAuthor matches only the run that a pending map waits for, so for other runs the state
// and reason worked out here go nowhere.
SqlStatus SettleMapRun(Storage* storage, StorageConnection* c, long long mapId, long long runId,
                       const std::string& standing, int timeMs, std::string* why) {
    SqlRows rows;
    SqlStatus s = SqlDone;
    // Held and bot runs count as played too; a run with another standing does not.
    if (standing == "ranked" || standing == "held" || standing == "bot") s = Run(storage, c, MsCountRun, {SqlInt(mapId)}, &rows, why);
    std::string state = standing == "ranked" ? "published" : standing == "held" ? "held" : "refused";
    std::string reason = standing == "ranked" ? ""
                         : standing == "held" ? "Held with its author's run, which a moderator reviews."
                         : standing == "bot"  ? "The author's run carries the bot's mark: a bot's run never publishes a map."
                                              : "The author's run is not a verified win on it.";
    long long now = UtcNowMs();
    // Time and publication date are written only for a ranked run and stay 0 otherwise, which is
    // how an unpublished map is recognised as having neither.
    if (s == SqlDone)
        s = Run(storage, c, MsSettleAuthor,
                {SqlStr(state), SqlStr(reason), SqlInt(standing == "ranked" ? timeMs : 0), SqlInt(standing == "ranked" ? now : 0),
                 SqlInt(mapId), SqlInt(runId)},
                &rows, why);
    // If run 52 is ranked on map 7 while author_run is 40, the count has gone up, the update
    // returns no row and the work ends here. A map that was just held or refused ends here too, as
    // only publishing carries runs over.
    if (s != SqlDone || rows.empty() || rows[0][0] != "published") return s;
    return AfterPublished(storage, c, rows[0], mapId, why);
}

// Finds the map by its author's run and touches it only while it is held, so a decision on an
// ordinary run changes no map.
SqlStatus SettleModeratedRun(Storage* storage, StorageConnection* c, long long runId, const std::string& after,
                             std::string* why) {
    SqlRows rows;
    if (after == "ranked") {
        // The run's id is bound twice: to fetch its time as the author's time, and to find the map
        // that waits for it.
        SqlStatus s = Run(storage, c, MsApproveAuthor, {SqlInt(UtcNowMs()), SqlInt(runId), SqlInt(runId)}, &rows, why);
        if (s != SqlDone || rows.empty()) return s;
        // This statement returns the map's id in column 0, where MsSettleAuthor returns the state.
        return AfterPublished(storage, c, rows[0], Number(rows[0][0]), why);
    }
    // Both outcomes refuse a held map. One that is already published stays so, even when its
    // author's run is hidden later.
    if (after != "rejected" && after != "hidden") return SqlDone;
    return Run(storage, c, MsRefuseAuthor, {SqlStr("A moderator turned its author's run down."), SqlInt(runId)}, &rows, why);
}

// Reads on the caller's connection, so it sees a map row written earlier in the same transaction.
// A missing map still gives SqlDone and leaves bytes as they were, so the caller should pass an
// empty string and test it.
SqlStatus ReadStoredMapBytes(Storage* storage, StorageConnection* c, long long mapId, std::string* bytes, std::string* why) {
    SqlRows rows;
    SqlStatus s = Run(storage, c, MsMapBytes, {SqlInt(mapId)}, &rows, why);
    if (s == SqlDone && !rows.empty()) *bytes = rows[0][0];
    return s;
}

// ---- The featured map

static FeaturedRecord FeaturedOf(const SqlRow& r) {
    // The statements that select a featured time share this order of six columns: id, map, start,
    // end, span, day.
    return FeaturedRecord{Number(r[0]), Number(r[1]), Number(r[2]), Number(r[3]), r[4], r[5]};
}

SqlStatus PlaceOnFeatured(Storage* storage, StorageConnection* c, long long mapId, const BoardEntry& entry,
                          std::string* why) {
    SqlRows rows;
    // The moment is bound twice, for the start and for the end. What counts is when the run was
    // accepted, not when it was verified, so a verdict that comes after the featured time still
    // places the run.
    SqlStatus s = Run(storage, c, MsFeatureOfMapAt, {SqlInt(mapId), SqlInt(entry.acceptedMs), SqlInt(entry.acceptedMs)},
                      &rows, why);
    // No row means the map was not featured at that moment; this is a success with nothing to
    // place.
    if (s != SqlDone || rows.empty()) return s;
    return PlaceOnBoard(storage, c, "featured", FeaturedOf(rows[0]).day, entry, why);
}

// Puts a player's best ranked run of a featured time on its board, when they have one.
static SqlStatus PlaceBestInWindow(Storage* storage, StorageConnection* c, const FeaturedRecord& f, long long playerId,
                                   std::string* why) {
    SqlRows best;
    // Takes the lowest time, and the older run id between equal times. The end is exclusive, as in
    // FeaturedAt.
    SqlStatus s = Run(storage, c, MsBestInWindow, {SqlInt(playerId), SqlInt(f.mapId), SqlInt(f.fromMs), SqlInt(f.untilMs)},
                      &best, why);
    if (s != SqlDone || best.empty()) return s;
    BoardEntry entry = {playerId, Number(best[0][0]), (int)Number(best[0][1]), (int)Number(best[0][2]), Number(best[0][3])};
    return PlaceOnBoard(storage, c, "featured", f.day, entry, why);
}

// Rebuilds the player's row on the board of each featured time whose map they have a judged run
// on, for use after a run's standing or a ban has changed.
SqlStatus RecomputeFeatured(Storage* storage, StorageConnection* c, long long playerId, bool banned, std::string* why) {
    SqlRows features;
    SqlStatus s = Run(storage, c, MsPlayerFeatures, {SqlInt(playerId)}, &features, why);
    for (size_t i = 0; i < features.size() && s == SqlDone; i++) {
        FeaturedRecord f = FeaturedOf(features[i]);
        // The row is removed before it is worked out again, because the run behind it may no
        // longer be ranked. If a best run of 30 seconds was taken down, the 32-second one takes
        // its place; with no other run, or a ban, the row stays away.
        s = TakeOffBoard(storage, c, "featured", f.day, playerId, why);
        if (s == SqlDone && !banned) s = PlaceBestInWindow(storage, c, f, playerId, why);
    }
    return s;
}

static int ReadFeatured(Storage* storage, int statement, const std::vector<SqlParam>& params, FeaturedRecord* featured) {
    SqlRows rows;
    if (RunAlone(storage, statement, params, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *featured = FeaturedOf(rows[0]);
    return 1;
}

// A time holds its start but not its end, so at the midnight between two featured maps only the
// later one matches.
int FeaturedAt(Storage* storage, long long atMs, FeaturedRecord* featured) {
    return ReadFeatured(storage, MsFeatureAt, {SqlInt(atMs), SqlInt(atMs)}, featured);
}

int FeaturedOnDay(Storage* storage, const std::string& day, FeaturedRecord* featured) {
    return ReadFeatured(storage, MsFeatureOnDay, {SqlStr(day)}, featured);
}

// ---- Reports and moderation

int ReportMap(Storage* storage, long long mapId, const std::string& reporter, const std::string& reason, long long nowMs) {
    MapRecord map;
    int found = FindMap(storage, mapId, &map);
    // A failing database stays apart from a map that cannot be reported, which gives the same 0
    // whether it is missing, hidden or unpublished.
    if (found <= 0 || !MapShown(map)) return found < 0 ? -1 : 0;
    std::string why;
    SqlStatus s = StorageTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        // One open report a reporter and map: reporting again changes nothing.
        SqlStatus status = Run(storage, c, MsReportsBy, {SqlStr(reporter), SqlInt(mapId)}, &rows, &why);
        // Returning the successful status ends the transaction without an insert, so a repeated
        // report gives 1 like the first. Once a moderator's hide has closed the reports, the same
        // reporter can open a new one after a restore.
        if (status != SqlDone || Number(rows[0][0]) > 0) return status;
        return Run(storage, c, MsAddReport, {SqlInt(mapId), SqlStr(reporter), SqlStr(reason), SqlInt(nowMs)}, &rows, &why);
    });
    return s == SqlDone ? 1 : -1;
}

bool ListReportedMaps(Storage* storage, int limit, std::vector<ReportedMap>* out) {
    SqlRows rows;
    // The limit counts maps, not reports; the maps with the most open reports come first.
    if (RunAlone(storage, MsReported, {SqlInt(limit)}, &rows) != SqlDone) return false;
    out->clear();
    for (const SqlRow& r : rows) {
        ReportedMap reported = {{}, Number(r[1]), ""};
        // A report refers to its map by a foreign key, so anything but a find is taken as a
        // database failure and the whole list is given up.
        if (FindMap(storage, Number(r[0]), &reported.map) != 1) return false;
        out->push_back(reported);
    }
    return true;
}

static void Tell(ModerationOutcome* outcome, ModerationStatus status, const std::string& message) {
    outcome->status = status;
    outcome->message = message;
}

// The featured time an action asks for: from the UTC midnight of its day, one day or seven.
static FeaturedRecord FeatureAsked(const ModerationAction& a) {
    // Milliseconds since 1970 divide evenly into UTC days. With nowMs at 90000000 the remainder is
    // 3600000 and the start 86400000; one day then ends at 172800000 and a week at 691200000. The
    // start is never after now, so the map is featured at once.
    long long from = a.nowMs - a.nowMs % DayMs;
    bool week = a.verb == "feature-week";
    // The id is 0 because the row is not stored yet, and runId carries the map's number.
    return FeaturedRecord{0, a.runId, from, from + (week ? 7 : 1) * DayMs, week ? "week" : "day", BoardPeriod(BoardDay, from)};
}

static SqlStatus Feature(Storage* storage, StorageConnection* c, const ModerationAction& a, bool* overlaps,
                         std::string* why) {
    FeaturedRecord f = FeatureAsked(a);
    SqlRows rows;
    // Two times overlap when each starts before the other ends, so the new end is bound first and
    // the new start second. One that ended at this very midnight does not count; one of the same
    // map does.
    SqlStatus s = Run(storage, c, MsFeatureOverlap, {SqlInt(f.untilMs), SqlInt(f.fromMs)}, &rows, why);
    *overlaps = s == SqlDone && Number(rows[0][0]) > 0;
    // An overlap returns SqlDone with the flag set, which lets ModerateMap tell a refusal from a
    // failing database.
    if (s != SqlDone || *overlaps) return s;
    s = Run(storage, c, MsAddFeature,
            {SqlInt(f.mapId), SqlInt(f.fromMs), SqlInt(f.untilMs), SqlStr(f.span), SqlStr(f.day), SqlStr(a.actor),
             SqlInt(a.nowMs)},
            &rows, why);
    // Runs already ranked within the time (featured from this midnight, say) are on its board.
    SqlRows players;
    if (s == SqlDone) s = Run(storage, c, MsPlayersInWindow, {SqlInt(f.mapId), SqlInt(f.fromMs), SqlInt(f.untilMs)}, &players, why);
    // Adds one row per player, from their best run in the time, as PlaceOnFeatured would have done
    // had the time existed when the runs were judged.
    for (size_t i = 0; i < players.size() && s == SqlDone; i++) s = PlaceBestInWindow(storage, c, f, Number(players[i][0]), why);
    return s;
}

// Checks the action against the map first, so that a refusal can say why, then changes it in a
// transaction whose conditions are tested again. The action's runId is the map's number
// throughout.
void ModerateMap(Storage* storage, const ModerationAction& a, ModerationOutcome* outcome) {
    *outcome = ModerationOutcome{ModerationFailed, "", "", ""};
    std::string label = "Map " + std::to_string(a.runId);
    MapRecord map;
    int found = FindMap(storage, a.runId, &map);
    if (found < 0) return Tell(outcome, ModerationFailed, "The database is not answering.");
    if (!found) return Tell(outcome, ModerationUnknown, "There is no map " + std::to_string(a.runId) + ".");
    // Only the prefix is tested for features, and FeatureAsked takes each one that is not
    // "feature-week" as a single day.
    bool hide = a.verb == "hide", restore = a.verb == "restore", feature = a.verb.compare(0, 8, "feature-") == 0;
    if (!hide && !restore && !feature) return Tell(outcome, ModerationRefused, "There is no action " + a.verb + " on maps.");
    std::string before = map.hidden ? "hidden" : "shown";
    std::string after = hide ? "hidden" : restore ? "shown" : FeatureAsked(a).span + " from " + FeatureAsked(a).day;
    // Until the change is done, before and after are equal, so refusals and failures report that
    // nothing changed.
    outcome->before = outcome->after = before;
    if (feature && !MapShown(map)) return Tell(outcome, ModerationRefused, label + " is not a published map shown on the board.");
    if ((hide && map.hidden) || (restore && !map.hidden)) return Tell(outcome, ModerationRefused, label + " is " + before + " already.");
    std::string why;
    bool changed = false, overlaps = false;
    SqlStatus status = StorageTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        // MsHide and MsRestore test the hidden column once more, so of two moderators acting
        // together only the first gets a row back.
        SqlStatus s = feature ? Feature(storage, c, a, &overlaps, &why)
                      : hide  ? Run(storage, c, MsHide, {SqlStr(a.reason), SqlInt(a.runId)}, &rows, &why)
                              : Run(storage, c, MsRestore, {SqlInt(a.runId)}, &rows, &why);
        // Leaving with SqlDone but changed still false is how the race is told apart from an
        // error; nothing is written to the audit then.
        if (s != SqlDone || overlaps || (!feature && rows.empty())) return s;
        changed = true;
        // Hiding answers the open reports, so the map leaves the reported list; restoring does not
        // open them again.
        if (hide) s = Run(storage, c, MsCloseReports, {SqlInt(a.runId)}, &rows, &why);
        // The audit entry belongs to the same transaction, so an action whose entry cannot be
        // written fails as a whole.
        return s == SqlDone ? Audit(storage, c, a, "map " + std::to_string(a.runId), before, feature ? "featured " + after : after, &why) : s;
    });
    // The order matters: after a failed transaction the two flags say nothing about what was
    // stored, and an overlap also leaves changed false, so it must be tested before that.
    if (status != SqlDone) return Tell(outcome, ModerationFailed, "The database failed: " + why);
    if (overlaps) return Tell(outcome, ModerationRefused, "Another map is featured during that time.");
    if (!changed) return Tell(outcome, ModerationChanged, label + " changed meanwhile: another moderator acted first.");
    outcome->after = after;
    Tell(outcome, ModerationDone, label + ": " + before + " -> " + after + ".");
}
