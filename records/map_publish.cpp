/*
 * Takes a map in by way of its author's won run. SubmitMap goes through the sender, the map and
 * run, the texts, maps already known, the version, and the queue's length, and stores only when
 * none of them has answered. The helpers write the refusal into the answer themselves, and their
 * result only tells the caller whether to go on. FindRunMap stands apart: it finds the published
 * map that a run's course hash names.
 */
#include "map_publish.h"

#include "admin.h"
#include "boards.h"
#include "map_facts.h"
#include "map_store.h"
#include "players.h"

static const int DatabaseRetrySeconds = 5, QueueFullRetrySeconds = 30;
static const char HowToPublish[] =
    "its author publishes it by sending a won run on it to POST /api/maps?name=NAME (quorb-replay publish FILE)";

// Replaces the whole answer, so nothing written to it earlier is left in a refusal.
static void Refuse(SubmissionAnswer* answer, int status, const std::string& why, int retryAfter = 0) {
    *answer = SubmissionAnswer{status, {{"error", why}}, retryAfter};
}

static void RefuseBusy(SubmissionAnswer* answer) {
    Refuse(answer, 503, "The database is not answering; try again later.", DatabaseRetrySeconds);
}

static size_t Utf8Characters(const std::string& text) {
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: é is C3 A9, of which
    // only C3 counts, giving 1.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters;
}

// A description may be empty but a name may not. The length is tested in characters, not bytes, so
// accented letters do not use up the limit faster.
bool CheckMapText(const std::string& text, bool isName, std::string* why) {
    const char* what = isName ? "The map's name" : "The map's description";
    if (isName && text.empty()) return *why = "The map needs a name.", false;
    if (!CheckReason(text, false, why)) return *why = std::string(what) + ": " + *why, false;
    size_t most = isName ? MaxMapNameCharacters : MaxMapDescriptionCharacters;
    if (Utf8Characters(text) > most)
        return *why = std::string(what) + " is longer than " + std::to_string(most) + " characters.", false;
    return true;
}

// A negative result from the database is a 503, never "unknown map", so that a sender tries again.
// A map that is stored but neither shown nor hidden gets the same answer as one never seen.
bool FindRunMap(Storage* storage, uint64_t courseHash, long long* mapId, SubmissionAnswer* answer) {
    MapRecord map;
    int found = FindMapByIdentity(storage, MapIdentityText(courseHash), &map);
    if (found < 0) return RefuseBusy(answer), false;
    if (found && MapShown(map)) return *mapId = map.id, true;
    if (found && map.hidden) return Refuse(answer, 422, "The run was recorded on a map the moderators have hidden."), false;
    Refuse(answer, 422, std::string("The run was recorded on another map than this server's, one it has not published: ") +
                            HowToPublish + ".");
    return false;
}

// The map a submission carries, checked, and its run read: false with the refusal made.
static bool ReadMapRun(const GameFacts& facts, const MapSubmission& s, std::string* map, CheckedMap* checked,
                       ReplayFile* file, SubmissionAnswer* answer) {
    std::string why;
    // Three outcomes: below 0 the replay does not read (400), 0 it has no map (422), 1 the map is
    // now in *map.
    int carried = CarriedMap(s.bytes, map, &why);
    if (carried < 0) return Refuse(answer, 400, "The file is not a replay this server reads (" + why + ")."), false;
    if (!carried)
        return Refuse(answer, 422, "The run is on the shipped map: a map is published with its author's won run on it "
                                   "(played with quorb --map FILE)."),
               false;
    if (!CheckMapFile(*map, checked, &why)) return Refuse(answer, 422, "The map cannot be played: " + why + "."), false;
    if (!CheckReplayVersion(facts, s.bytes, file, answer)) return false;
    // The identity is worked out from the carried map itself, so a won run cannot be joined to a
    // map it was not recorded on.
    if (MapIdentityText(file->header.courseHash) != checked->identity)
        return Refuse(answer, 422, "The run was not recorded on the map it carries."), false;
    if (file->header.flags & ReplayFlagBot)
        return Refuse(answer, 422, "The run carries the bot's mark: a bot's run never publishes a map."), false;
    // This is the outcome the file itself states; the map is stored as pending, not as published.
    if (file->result.outcome != ReplayWon) return Refuse(answer, 422, "Only a won run publishes a map."), false;
    return true;
}

// The name and description the map is stored with: the request's, else the file's; false with
// the refusal made.
static bool MapTexts(const MapSubmission& s, const CheckedMap& checked, NewMap* map, SubmissionAnswer* answer) {
    // The last resort is made from the identity: 0123456789abcdef gives "Map 01234567", so the
    // name is never empty here. Texts from the map file pass the same checks below as those of the
    // request.
    map->name = !s.mapName.empty() ? s.mapName : !checked.name.empty() ? checked.name : "Map " + checked.identity.substr(0, 8);
    map->description = !s.description.empty() ? s.description : checked.description;
    std::string why;
    if (!CheckMapText(map->name, true, &why) || !CheckMapText(map->description, false, &why))
        return Refuse(answer, 400, why), false;
    return true;
}

// A next version must follow one of the author's own maps, published and shown.
static bool CheckVersionOf(Storage* storage, const MapSubmission& s, const PlayerRecord& player, SubmissionAnswer* answer) {
    // 0 means the map is not a next version of another.
    if (!s.versionOf) return true;
    MapRecord previous;
    int found = FindMap(storage, s.versionOf, &previous);
    if (found < 0) return RefuseBusy(answer), false;
    // A missing map and one that is not shown get the same words, so the answer does not tell that
    // a hidden map exists.
    if (!found || !MapShown(previous)) return Refuse(answer, 404, "There is no published map with that number."), false;
    // A new name still has id 0; the second test refuses it even if the previous map's playerId
    // were 0 as well.
    if (previous.playerId != player.id || !player.id)
        return Refuse(answer, 403, "Only the author of map " + std::to_string(s.versionOf) + " publishes its next version."), false;
    return true;
}

static void AnswerMap(SubmissionAnswer* answer, int status, long long mapId, const std::string& state, long long runId) {
    *answer = SubmissionAnswer{status, {{"map", mapId}, {"state", state}, {"url", "/api/maps/" + std::to_string(mapId)}}, 0};
    if (runId) answer->body["run"] = runId;
}

// The same map again is the same map: whoever sends it, nothing new is stored.
static bool AnswerKnownMap(Storage* storage, const std::string& identity, SubmissionAnswer* answer) {
    // True means the answer is made and the caller must stop, a failed database included; false
    // means the map may be stored. This is the reverse of the checks around it.
    MapRecord known;
    int found = FindMapByIdentity(storage, identity, &known);
    if (found < 0) return RefuseBusy(answer), true;
    // A map that was refused before counts as new, so a better run can publish it.
    if (!found || known.state == "refused") return false;
    if (known.hidden || known.authorBanned) return Refuse(answer, 422, "That map was hidden by the moderators."), true;
    AnswerMap(answer, 200, known.id, known.state, known.authorRun);
    return true;
}

static bool CheckSender(Storage* storage, const MapSubmission& s, PlayerRecord* player, int* known, SubmissionAnswer* answer) {
    if (!ValidPlayerName(s.name)) return Refuse(answer, 400, "The name must be 3 to 16 letters, digits, - or _."), false;
    if (s.bytes.empty()) return Refuse(answer, 400, "The body must be a .qreplay file carrying its map."), false;
    *known = FindPlayer(storage, PlayerNameKey(s.name), player);
    if (*known < 0) return RefuseBusy(answer), false;
    if (*known && player->banned) return Refuse(answer, 403, "The name " + player->name + " is banned: " + player->banReason), false;
    // A name nobody holds passes without a key, as SubmitMap makes one for it; a name already held
    // must show its key.
    return !*known || CheckKey(*player, s.authorization, answer);
}

static NewRun AuthorRun(const MapSubmission& s, const PlayerRecord& player, const ReplayFile& file, const std::string& key) {
    NewRun run;
    run.playerId = player.id;
    run.name = s.name;
    run.nameKey = PlayerNameKey(s.name);
    // Only a new name brings a key, and only its hash goes into the run.
    run.keyHash = player.id ? std::string() : Sha256Hex(key.data(), key.size());
    run.sha256 = Sha256Hex(s.bytes.data(), s.bytes.size());
    run.bytes = s.bytes;
    run.frames = (int)file.header.frameCount;
    run.acceptedMs = s.nowMs;
    run.day = BoardPeriod(BoardDay, s.nowMs);
    run.month = BoardPeriod(BoardMonth, s.nowMs);
    // The map has no number yet: SubmitMap learns it from PublishMap.
    run.mapId = 0;
    run.carriedFrom = 0;
    return run;
}

void SubmitMap(Storage* storage, const GameFacts& facts, long long queueMax, const MapSubmission& s,
               SubmissionAnswer* answer) {
    // The id 0 stays when the name is new, and CheckVersionOf and AuthorRun both rely on that.
    PlayerRecord player = {0, "", "", false, ""};
    int known = 0;
    if (!CheckSender(storage, s, &player, &known, answer)) return;
    std::string mapFile;
    CheckedMap checked;
    ReplayFile file;
    NewMap map;
    if (!ReadMapRun(facts, s, &mapFile, &checked, &file, answer) || !MapTexts(s, checked, &map, answer)) return;
    // Known maps come before the version and the queue, so sending a map again gets its 200 even
    // while the queue is full.
    if (AnswerKnownMap(storage, checked.identity, answer) || !CheckVersionOf(storage, s, player, answer)) return;
    long long queued = QueueLength(storage, queueMax);
    if (queued < 0) return RefuseBusy(answer);
    // With a queueMax of 100, a map is taken while 99 runs wait and refused at 100.
    if (queued >= queueMax)
        return Refuse(answer, 503, "The queue of runs to verify is full; send the map again later.", QueueFullRetrySeconds);
    // The key is made after the other checks, so a refused submission uses none up.
    std::string key = known ? std::string() : NewPlayerKey();
    if (!known && key.empty()) return Refuse(answer, 503, "No key could be made for the name; try again later.", 5);
    map.identity = checked.identity;
    map.bytes = mapFile;
    // An empty picture does not stop the map from being stored.
    map.picture = MapPicturePng(mapFile);
    map.previousId = s.versionOf;
    long long mapId = 0, runId = 0;
    std::string why;
    PublishResult result = PublishMap(storage, AuthorRun(s, player, file, key), map, &mapId, &runId, &why);
    // Another request may have stored the same map since the check above, so the result is looked
    // up again. Should that map turn out refused, the code falls through to the 503 below.
    if (result == PublishKnownMap && AnswerKnownMap(storage, checked.identity, answer)) return;
    // The same can happen to a name that was free when CheckSender looked.
    if (result == PublishNameTaken) return Refuse(answer, 403, "The name " + s.name + " was just claimed by another run.");
    if (result == PublishDuplicateRun)
        return Refuse(answer, 409, "That run was sent before as a run of its own: record another won run on the map.");
    if (result != PublishStored) return Refuse(answer, 503, "The map could not be stored; try again later.", DatabaseRetrySeconds);
    CountAccepted();
    AnswerMap(answer, 202, mapId, "pending", runId);
    // The sender must keep this key: it is handed out in this answer, while the run holds just its
    // hash.
    if (!known) answer->body["key"] = key;
}
