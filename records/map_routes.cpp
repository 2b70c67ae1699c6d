/*
 * Answers map requests over HTTP by calling the map storage and turning its records into JSON,
 * files or HTML. A public handler goes through an address's rate limit, then resolves the map its
 * path names, then checks its own parameters; the first step that fails sends the refusal and ends
 * the request. The moderators' handlers ask AdminAllowed instead of a rate limit. Single-map
 * lookups give -1 for a failing database, 0 for nothing and 1 for a find, which become 503, 404
 * and an answer. The limiters live in the shared RecordsContext and are set up in
 * InstallMapRoutes, so it must run before requests are served.
 */
#include "map_routes.h"

#include "admin.h"
#include "boards.h"
#include "map_pages.h"
#include "map_publish.h"
#include "map_store.h"
#include "medals.h"
#include "pages.h"
#include "players.h"

using httplib::Request;
using httplib::Response;

// The texts of the 400 answers spell these bounds out ("from 1 to 100"), and GetFeaturedBoard
// writes 1, 100 and 20 as plain numbers, so a change here has to be carried to those places by
// hand.
static const int DefaultMapList = 20, MaxMapList = 100, MaxMapReports = 100;
static const long long MaxMapOffset = 1000000;
// ReportsPerMinute applies to an address and, separately, to a reporter's name, since PostReport
// puts both through the one limiter.
static const double MapsPerMinute = 6, MapsPerMinuteByName = 3, ReportsPerMinute = 6;
static const size_t MaxMapBodyBytes = 4096;

static void Busy(Response& res) { SendError(res, 503, "The database is not answering; try again later.", 5); }

// Relies on the route pattern: the id must be its first group, and \d+ has already ruled out signs
// and letters, so only length and zero are left to check.
static bool ReadMapId(const Request& req, long long* mapId) {
    std::string text = req.matches[1];
    // Eighteen digits stay below 2^63 (about 9.2 * 10^18), so strtoll cannot overflow; a
    // nineteenth digit could. Leading zeros count towards the length.
    if (text.empty() || text.size() > 18) return false;
    *mapId = strtoll(text.c_str(), nullptr, 10);
    // "0" and "000" match the pattern, but 0 stands for "no map" elsewhere and must not be looked
    // up.
    return *mapId > 0;
}

// The map an address names, as the public sees it: false with the 404 (or 503) sent.
static bool ReadShownMap(RecordsContext* context, const Request& req, Response& res, MapRecord* map) {
    long long mapId = 0;
    // An unreadable number counts as not found without asking the database, so it ends in the same
    // 404.
    int found = ReadMapId(req, &mapId) ? FindMap(context->storage, mapId, map) : 0;
    // Busy and SendError return nothing; the comma lets one statement send the answer and still
    // return false.
    if (found < 0) return Busy(res), false;
    // Hidden maps and those of banned authors get the very answer of a missing number. The state
    // is not looked at: pending, held and refused maps pass, and a caller that needs a published
    // one must ask MapShown as well.
    if (!found || map->hidden || map->authorBanned) return SendError(res, 404, "There is no map with that number."), false;
    return true;
}

// The author's time is stored as 0 until the map is published, so medal times mean something only
// from then on.
static MedalTimes MedalsOf(const MapRecord& map) { return MedalsFromAuthor(map.authorMs); }

static nlohmann::json MedalsJson(const MedalTimes& m) {
    return {{"author", m.authorMs}, {"gold", m.goldMs}, {"silver", m.silverMs}, {"bronze", m.bronzeMs}};
}

// The common shape of a map in lists, details, edits and the moderators' view. It does not say
// whether the map is hidden; GetReportedMaps adds that itself.
static nlohmann::json MapSummaryJson(const MapRecord& map) {
    std::string id = std::to_string(map.id);
    // Before publication the time and date are stored as 0, which would read as a real time and as
    // 1970; null is sent instead.
    bool published = map.state == "published";
    return {{"id", map.id}, {"name", map.name}, {"author", map.author}, {"description", map.description},
            {"state", map.state}, {"version", map.version}, {"identity", map.identity},
            {"author_time_ms", published ? nlohmann::json(map.authorMs) : nlohmann::json(nullptr)},
            {"medals", published ? MedalsJson(MedalsOf(map)) : nlohmann::json(nullptr)},
            {"runs", map.runs}, {"date", published ? nlohmann::json(UtcIsoText(map.publishedMs)) : nlohmann::json(nullptr)},
            {"url", "/api/maps/" + id}, {"map", "/api/maps/" + id + "/map"}, {"picture", "/api/maps/" + id + "/picture"},
            {"board", "/api/boards/all?map=" + id}, {"page", "/maps/" + id}, {"play", "/play/#map=" + id}};
}

// Players holding each medal: the all-time board's rows at or under its time.
static bool MedalHolders(Storage* storage, const MapRecord& map, long long* players, nlohmann::json* holders) {
    // The counts from storage are cumulative, and this turns them into holders of exactly one
    // medal each. With 1, 4, 9 and 20 players at or under the author, gold, silver and bronze
    // times, the result is 1, 3, 5 and 11. It needs the times in rising order, or a difference
    // would go negative.
    MedalTimes m = MedalsOf(map);
    const std::pair<const char*, int> medals[] = {{"author", m.authorMs}, {"gold", m.goldMs}, {"silver", m.silverMs},
                                                  {"bronze", m.bronzeMs}};
    *holders = nlohmann::json::object();
    // Players already counted under the better medals.
    long long below = 0;
    for (const auto& medal : medals) {
        long long under = 0;
        // The total in players comes out of each pass again, the same number whatever the medal;
        // it includes those slower than bronze, who appear in no medal's count.
        if (!CountMapBoard(storage, map.id, medal.second, players, &under)) return false;
        (*holders)[medal.first] = under - below;
        below = under;
    }
    return true;
}

// On false the body is only partly filled, so the caller must send an error in its place.
static bool MapDetailJson(Storage* storage, const MapRecord& map, nlohmann::json* body) {
    *body = MapSummaryJson(map);
    (*body)["reason"] = map.reason.empty() ? nlohmann::json(nullptr) : nlohmann::json(map.reason);
    std::vector<MapRecord> versions;
    if (!ListVersions(storage, map.seriesId, &versions)) return false;
    nlohmann::json list = nlohmann::json::array();
    // The public sees only shown versions, but the map asked for is listed in any case, so that a
    // pending one still finds itself among its versions.
    for (const MapRecord& v : versions)
        if (MapShown(v) || v.id == map.id) list.push_back({{"id", v.id}, {"version", v.version}, {"name", v.name}, {"state", v.state}});
    (*body)["versions"] = list;
    long long players = 0;
    nlohmann::json holders;
    if (!MedalHolders(storage, map, &players, &holders)) return false;
    (*body)["players"] = players;
    (*body)["medal_holders"] = holders;
    return true;
}

// ---- Publishing and editing

static void PostMap(RecordsContext* context, const Request& req, Response& res, const httplib::ContentReader& reader) {
    // Filled by position, so the order must follow MapSubmission's fields. "name" is the author's
    // player name and "map_name" the map's. The body is still unread here, which is why the bytes
    // start empty and these values come with the address, not from a form.
    MapSubmission submission = {req.get_param_value("name"), req.get_header_value("Authorization"), "",
                                req.get_param_value("map_name"), req.get_param_value("description"), 0, UtcNowMs()};
    // On false the refusal has been sent already. Both limiters are handed over, so a post counts
    // against its address and its name.
    if (!ReadReplayPost(context, req, res, reader, &context->mapsByAddress, &context->mapsByName, &submission.bytes)) return;
    // Left out, version_of stays 0, which means a new map; 0 itself is refused when given. 2^53 is
    // the bound up to which a double, and so a JavaScript number, holds every whole number
    // exactly.
    if (!QueryNumber(req, "version_of", 1, 1LL << 53, 0, &submission.versionOf))
        return SendError(res, 400, "version_of must be the number of one of your maps.");
    SubmissionAnswer answer;
    SubmitMap(context->storage, context->facts, context->options.queueMax, submission, &answer);
    SendSubmissionAnswer(context, res, answer);
}

// A small JSON object body whose named fields must be text; false with the refusal sent.
static bool ReadTextFields(const Request& req, Response& res, std::initializer_list<const char*> fields,
                           nlohmann::json* body) {
    // Checked before parsing, so an oversized body costs no parse.
    if (req.body.size() > MaxMapBodyBytes) return SendError(res, 413, "The body is larger than 4 kB."), false;
    *body = req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body, nullptr, false);
    // Broken JSON ends here too: with exceptions off the parser returns a discarded value, which
    // is no object. An empty body has become {} and passes, as if no field were given.
    if (!body->is_object()) return SendError(res, 400, "The body must be a JSON object."), false;
    // The callers read these fields with body.value(), which throws when the type differs, so each
    // field they read must be named in the list. Absent fields pass; an explicit null is refused.
    for (const char* field : fields)
        if (body->contains(field) && !(*body)[field].is_string())
            return SendError(res, 400, std::string(field) + " must be text."), false;
    return true;
}

// The author, with the name's key, renames or describes a map; its board and runs stay.
static void PostMapEdit(RecordsContext* context, const Request& req, Response& res) {
    // Edits draw on the same allowance as uploads from the address.
    if (RateLimited(&context->mapsByAddress, ClientAddress(context, req), res)) return;
    MapRecord map;
    nlohmann::json body;
    if (!ReadShownMap(context, req, res, &map) || !ReadTextFields(req, res, {"name", "description"}, &body)) return;
    PlayerRecord author;
    // The map's row refers to its player by a foreign key, so a missing author is treated like a
    // failing database.
    if (FindPlayer(context->storage, PlayerNameKey(map.author), &author) != 1) return Busy(res);
    std::string key = BearerKey(req.get_header_value("Authorization"));
    // The emptiness test comes first, so a request without a key never gets as far as the
    // comparison.
    if (key.empty() || !PlayerKeyMatches(key, author.keyHash))
        return SendError(res, 403, "Only the map's author, with the name's key, changes its name and description.");
    // A field left out keeps its present value, so sending only a name leaves the description
    // alone. Both values are checked below whether or not they were sent.
    std::string name = body.value("name", map.name), description = body.value("description", map.description), why;
    if (!CheckMapText(name, true, &why) || !CheckMapText(description, false, &why)) return SendError(res, 400, why);
    if (EditMap(context->storage, map.id, name, description) < 0) return Busy(res);
    // The answer is built from the record already in hand, not read again, so it must be given the
    // new texts.
    map.name = name, map.description = description;
    SendJson(res, 200, MapSummaryJson(map));
}

// ---- Reading

static bool ReadMapFilter(const Request& req, Response& res, MapFilter* filter) {
    // Used by the JSON list and by the HTML page, which checks offset and limit here as well but
    // then replaces them with its own.
    long long offset = 0, limit = 0;
    filter->order = req.has_param("order") ? req.get_param_value("order") : "newest";
    filter->name = req.get_param_value("name");
    filter->author = req.get_param_value("author");
    // "featured" is accepted here although ListMaps knows no such order; both callers change it to
    // "newest" before they list.
    if (filter->order != "newest" && filter->order != "played" && filter->order != "featured")
        return SendError(res, 400, "order is newest, played or featured."), false;
    if (filter->name.size() > 64) return SendError(res, 400, "name is at most 64 characters."), false;
    if (!filter->author.empty() && !ValidPlayerName(filter->author))
        return SendError(res, 400, "author must be a player's name."), false;
    if (!QueryNumber(req, "offset", 0, MaxMapOffset, 0, &offset) || !QueryNumber(req, "limit", 1, MaxMapList, DefaultMapList, &limit))
        return SendError(res, 400, "offset must be a whole number from 0 and limit one from 1 to 100."), false;
    filter->offset = offset, filter->limit = (int)limit;
    return true;
}

// The featured map first (when it matches), then the list.
static bool FeaturedFirst(Storage* storage, const MapFilter& filter, std::vector<MapRecord>* maps) {
    FeaturedRecord featured;
    MapRecord map;
    int found = FeaturedAt(storage, UtcNowMs(), &featured);
    if (found < 0) return false;
    // With no featured map, or one no longer shown, the list stays as it was and the call still
    // succeeds.
    if (found && FindMap(storage, featured.mapId, &map) == 1 && MapShown(map)) {
        // Ids are unique in the list, so at most one entry goes and the index needs no correction
        // after the erase.
        for (size_t i = 0; i < maps->size(); i++)
            if ((*maps)[i].id == map.id) maps->erase(maps->begin() + (long)i);
        // Added only at the head of the first unfiltered page; further pages merely drop it, so it
        // is not listed twice. A full page of 20 that did not hold the map grows to 21.
        if (filter.offset == 0 && filter.name.empty() && filter.author.empty()) maps->insert(maps->begin(), map);
    }
    return true;
}

static void GetMaps(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    MapFilter filter;
    if (!ReadMapFilter(req, res, &filter)) return;
    std::vector<MapRecord> maps;
    bool featured = filter.order == "featured";
    // The wish is remembered in the flag above, because the answer is the newest list with one map
    // moved.
    if (featured) filter.order = "newest";
    // FeaturedFirst edits the list that was just read, so it must come second; the short circuit
    // skips it for the other orders.
    if (!ListMaps(context->storage, filter, &maps) || (featured && !FeaturedFirst(context->storage, filter, &maps)))
        return Busy(res);
    nlohmann::json list = nlohmann::json::array();
    for (const MapRecord& map : maps) list.push_back(MapSummaryJson(map));
    SendJson(res, 200, {{"maps", list}, {"offset", filter.offset}, {"limit", filter.limit}});
}

static void GetMap(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    MapRecord map;
    nlohmann::json body;
    // Maps that are not published are answered too, with state and reason, so a publisher can
    // follow the verdict here.
    if (!ReadShownMap(context, req, res, &map)) return;
    if (!MapDetailJson(context->storage, map, &body)) return Busy(res);
    SendJson(res, 200, body);
}

static void GetMapFile(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    MapRecord map;
    std::string bytes;
    if (!ReadShownMap(context, req, res, &map)) return;
    // One handler serves two routes and tells them apart by the path's ending. "/picture" has 8
    // characters, and the length test keeps the subtraction from wrapping below zero.
    bool picture = req.path.size() > 8 && req.path.compare(req.path.size() - 8, 8, "/picture") == 0;
    int found = picture ? ReadMapPicture(context->storage, map.id, &bytes) : ReadStoredMap(context->storage, map.id, &bytes);
    if (found < 0) return Busy(res);
    // An empty stored value counts as missing, so no empty file or picture is sent.
    if (!found || bytes.empty()) return SendError(res, 404, "There is no map with that number.");
    // A map's bytes never change under its number: caches may keep them.
    res.set_header("Cache-Control", "public, max-age=86400");
    if (picture) return res.set_content(bytes, "image/png");
    // The file is named by number, which keeps the author's text, with its possible quotes or line
    // breaks, out of the header.
    res.set_header("Content-Disposition", "attachment; filename=\"map-" + std::to_string(map.id) + ".dat\"");
    res.set_content(bytes, "text/plain; charset=utf-8");
}

// ---- Reports

static void PostReport(RecordsContext* context, const Request& req, Response& res) {
    std::string address = ClientAddress(context, req);
    if (RateLimited(&context->reportsByAddress, address, res)) return;
    MapRecord map;
    nlohmann::json body;
    if (!ReadShownMap(context, req, res, &map) || !ReadTextFields(req, res, {"reason", "name"}, &body)) return;
    std::string reason = body.value("reason", ""), name = body.value("name", ""), why;
    if (!CheckReason(reason, true, &why)) return SendError(res, 400, why);
    if (!name.empty() && !ValidPlayerName(name)) return SendError(res, 400, "name must be a player's name.");
    // One open report a map for each name, and for each address without one.
    std::string reporter = name.empty() ? "address " + address : "name " + PlayerNameKey(name);
    // A name is counted as well as the address, so reports under one name share an allowance
    // wherever they come from. The "name " and "address " prefixes keep a name that looks like an
    // address from being taken for one.
    if (!name.empty() && RateLimited(&context->reportsByAddress, reporter, res)) return;
    int stored = ReportMap(context->storage, map.id, reporter, reason, UtcNowMs());
    if (stored < 0) return Busy(res);
    // The map was shown a moment ago, but ReportMap looks again and may find it hidden meanwhile.
    if (!stored) return SendError(res, 404, "There is no map with that number.");
    SendJson(res, 202, {{"ok", true}, {"message", "Thank you: the moderators will look at map " + std::to_string(map.id) + "."}});
}

// ---- The featured map and its board

static nlohmann::json FeaturedJson(const FeaturedRecord& f) {
    // The first day is the key of the featured board, so the board link keeps working after the
    // time has ended.
    return {{"map", f.mapId}, {"span", f.span}, {"from", UtcIsoText(f.fromMs)}, {"until", UtcIsoText(f.untilMs)},
            {"day", f.day}, {"board", "/api/boards/featured?period=" + f.day}, {"url", "/api/maps/" + std::to_string(f.mapId)}};
}

static void GetFeatured(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    FeaturedRecord featured;
    int found = FeaturedAt(context->storage, UtcNowMs(), &featured);
    if (found < 0) return Busy(res);
    if (!found) return SendError(res, 404, "No map is featured now.");
    SendJson(res, 200, FeaturedJson(featured));
}

static void GetFeaturedBoard(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    FeaturedRecord featured;
    std::string day = req.get_param_value("period");
    if (!day.empty() && !ValidBoardPeriod(BoardDay, day)) return SendError(res, 400, "The period must be a featured time's first day, like 2026-12-18.");
    // A period must be the exact first day: the third day of a featured week finds nothing, though
    // the map was featured then.
    int found = day.empty() ? FeaturedAt(context->storage, UtcNowMs(), &featured) : FeaturedOnDay(context->storage, day, &featured);
    if (found < 0) return Busy(res);
    if (!found) return SendError(res, 404, "No map was featured from that day.");
    long long offset = 0, limit = 0;
    if (!QueryNumber(req, "offset", 0, MaxMapOffset, 0, &offset) || !QueryNumber(req, "limit", 1, 100, 20, &limit))
        return SendError(res, 400, "offset must be a whole number from 0 and limit one from 1 to 100.");
    std::vector<BoardRow> rows;
    // Reads by the record's day, because the request's own is empty when the current board is
    // asked for.
    if (!ReadBoard(context->storage, "featured", featured.day, offset, (int)limit, &rows)) return Busy(res);
    nlohmann::json list = nlohmann::json::array();
    for (const BoardRow& row : rows)
        list.push_back({{"rank", row.rank}, {"name", row.name}, {"time_ms", row.timeMs}, {"kills", row.kills},
                        {"date", UtcIsoText(row.acceptedMs)}, {"run", row.runId}});
    SendJson(res, 200, {{"board", "featured"}, {"period", featured.day}, {"map", featured.mapId}, {"rows", list}});
}

bool ReadBoardMap(RecordsContext* context, const Request& req, Response& res, int board, long long* mapId) {
    *mapId = 0;
    if (!req.has_param("map")) return true;
    std::string text = req.get_param_value("map");
    // This number comes from the query, with no route pattern in front, so signs and letters must
    // be refused here; strtoll would accept "-5" or "7abc".
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return SendError(res, 400, "map must be a map's number."), false;
    if (board == BoardDaily) return SendError(res, 404, "The daily board is the shipped map's alone."), false;
    MapRecord map;
    int found = FindMap(context->storage, strtoll(text.c_str(), nullptr, 10), &map);
    if (found < 0) return Busy(res), false;
    // Stricter than ReadShownMap: only published maps have boards to show.
    if (!found || !MapShown(map)) return SendError(res, 404, "There is no published map with that number."), false;
    *mapId = map.id;
    return true;
}

void AddRunMapFields(Storage* storage, const RunRecord& run, nlohmann::json* body) {
    (*body)["map"] = run.mapId ? nlohmann::json(run.mapId) : nlohmann::json(nullptr);
    (*body)["medal"] = nullptr;
    // Both fields are set before the first return, so an answer has "medal" as null whenever no
    // medal is worked out.
    if (run.state != "valid" || run.outcome != 1) return;
    MapRecord map;
    MedalTimes medals = ShippedMapMedals();
    // Map number 0 means the shipped map, which has its own medal times and needs no lookup. A
    // failed lookup just leaves the medal null, and the run is answered all the same.
    if (run.mapId && (FindMap(storage, run.mapId, &map) != 1 || map.state != "published")) return;
    if (run.mapId) medals = MedalsOf(map);
    const char* medal = MedalFor(medals, run.timeMs);
    if (medal) (*body)["medal"] = medal;
}

// ---- Pages

static void GetMapsPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    MapsPageView view;
    MapFilter filter;
    long long page = 1;
    if (!ReadMapFilter(req, res, &filter)) return;
    if (!QueryNumber(req, "page", 1, 10000, 1, &page)) return SendError(res, 400, "page must be a whole number from 1.");
    // One row more than a page holds is asked for: if it arrives there is a next page, and it is
    // dropped again below, which saves a count. Page 3 starts after 2 * MapsPageRows maps.
    filter.offset = (page - 1) * MapsPageRows, filter.limit = MapsPageRows + 1;
    if (filter.order == "featured") filter.order = "newest";
    if (!ListMaps(context->storage, filter, &view.maps)) return Busy(res);
    view.featured = FeaturedNoteHtml(context->storage);
    view.order = filter.order, view.page = (int)page;
    view.hasNext = view.maps.size() > (size_t)MapsPageRows;
    if (view.hasNext) view.maps.pop_back();
    res.set_content(MapsPageHtml(view), "text/html; charset=utf-8");
}

static void GetMapPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    MapPageView view;
    if (!ReadShownMap(context, req, res, &view.map)) return;
    // ReadShownMap lets unpublished maps through, but a page needs medal times and a board.
    if (!MapShown(view.map)) return SendError(res, 404, "That map is not published yet.");
    view.medals = MedalsOf(view.map);
    nlohmann::json holders;
    // Stops at the first read that fails, so no page is drawn from half the data.
    if (!ListVersions(context->storage, view.map.seriesId, &view.versions) ||
        !MedalHolders(context->storage, view.map, &view.players, &holders) ||
        !ReadBoard(context->storage, MapBoardKey("all", view.map.id), "all", 0, MapsPageRows, &view.rows))
        return Busy(res);
    // The vector carries no medal names, so this order is what gives each count its meaning on the
    // page.
    for (const char* medal : {"author", "gold", "silver", "bronze"}) view.holders.push_back(holders[medal].get<long long>());
    res.set_content(MapPageHtml(view), "text/html; charset=utf-8");
}

// ---- Moderation

static void GetReportedMaps(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    std::vector<ReportedMap> maps;
    if (!ListReportedMaps(context->storage, MaxMapReports, &maps)) return Busy(res);
    nlohmann::json list = nlohmann::json::array();
    for (const ReportedMap& r : maps) {
        nlohmann::json entry = MapSummaryJson(r.map);
        entry["reports"] = r.reports;
        entry["hidden"] = r.map.hidden;
        list.push_back(entry);
    }
    SendJson(res, 200, {{"maps", list}});
}

static void PostAdminMap(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    // The action type is shared with moderated runs: runId carries the map's number here, and the
    // verb is the second group of the route.
    ModerationAction action = {req.matches[2], 0, "", "", "", "", UtcNowMs()};
    if (!ReadMapId(req, &action.runId)) return SendError(res, 404, "There is no map with that number.");
    if (!ReadAdminBody(req, res, &action)) return;
    // Only hiding needs a reason; the text is stored with the map and marks it as hidden.
    if (action.verb == "hide" && action.reason.empty()) return SendError(res, 400, "A reason is needed (--reason TEXT).");
    ModerationOutcome outcome;
    ModerateMap(context->storage, action, &outcome);
    SendOutcome(res, outcome);
}

// ---- Wiring

std::string MapRouteOf(const std::string& path) {
    if (path == "/api/maps") return "/api/maps";
    if (path == "/api/featured") return "/api/featured";
    // Numbers are folded into {id} so that the metrics get a few fixed names, not one for each
    // map. "/api/maps/" is 10 characters and "/maps/" is 6; a shorter path simply compares
    // unequal.
    if (path.compare(0, 10, "/api/maps/") == 0) {
        for (const char* tail : {"/map", "/picture", "/edit", "/report"}) {
            size_t n = strlen(tail);
            // No tail is the ending of another, so their order is free. Other paths below
            // /api/maps/, even ones no route serves, count as the plain {id} route.
            if (path.size() > n && path.compare(path.size() - n, n, tail) == 0) return std::string("/api/maps/{id}") + tail;
        }
        return "/api/maps/{id}";
    }
    if (path == "/maps") return "/maps";
    if (path.compare(0, 6, "/maps/") == 0) return "/maps/{id}";
    return std::string();
}

// Needs a local RecordsContext pointer named c where it is used. The pointer is copied into the
// handler, so the context must outlive the server.
#define MAP_ROUTE(handler) [c](const Request& req, Response& res) { Guarded(res, [&] { handler(c, req, res); }); }

void InstallMapRoutes(httplib::Server* server, RecordsContext* context) {
    RecordsContext* c = context;
    SetRateLimit(&c->mapsByAddress, MapsPerMinute, MapsPerMinute);
    SetRateLimit(&c->mapsByName, MapsPerMinuteByName, MapsPerMinuteByName);
    SetRateLimit(&c->reportsByAddress, ReportsPerMinute, ReportsPerMinute);
    // Written out, not made with MAP_ROUTE, because this handler takes the content reader and
    // reads the body itself.
    server->Post("/api/maps", [c](const Request& req, Response& res, const httplib::ContentReader& reader) {
        Guarded(res, [&] { PostMap(c, req, res, reader); });
    });
    server->Get("/api/maps", MAP_ROUTE(GetMaps));
    // The pattern has to match the whole path, so this route does not catch /map or /picture below
    // it.
    server->Get("/api/maps/(\\d+)", MAP_ROUTE(GetMap));
    server->Get("/api/maps/(\\d+)/map", MAP_ROUTE(GetMapFile));
    server->Get("/api/maps/(\\d+)/picture", MAP_ROUTE(GetMapFile));
    server->Post("/api/maps/(\\d+)/edit", MAP_ROUTE(PostMapEdit));
    server->Post("/api/maps/(\\d+)/report", MAP_ROUTE(PostReport));
    server->Get("/api/featured", MAP_ROUTE(GetFeatured));
    server->Get("/api/boards/featured", MAP_ROUTE(GetFeaturedBoard));
    server->Get("/maps", MAP_ROUTE(GetMapsPage));
    server->Get("/maps/(\\d+)", MAP_ROUTE(GetMapPage));
}

void InstallMapAdminRoutes(httplib::Server* server, RecordsContext* context) {
    RecordsContext* c = context;
    server->Get("/api/admin/maps/reported", MAP_ROUTE(GetReportedMaps));
    // The verbs are fixed by the pattern; a new action needs a place here and in ModerateMap.
    server->Post("/api/admin/maps/(\\d+)/(hide|restore|feature-day|feature-week)", MAP_ROUTE(PostAdminMap));
}
