// The board's client: reading the server's answers, the sentences a player reads, the key and
// settings in the player's folder, and the game's sender, against a canned server on loopback
// (against the real server: make test-board).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/run_timer.h"
#include "records_client/board_client.h"
#include "records_client/sender.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/options.h"
#include "shell/records_hooks.h"
#include "canned_server.h"
#include "sim_fixture.h"
#include "test_support.h"

// ---- A run's answer (GET /api/runs/ID) read into the line its sender reads, and what that
// comes to for quorb-replay submit --wait

TEST(BoardRunAnswers, EachAnswerReadsAsOneLineAndOneOutcome) {
    const struct {
        const char* body;
        long long rankDay;  // what today's board would give, for a ranked run
        const char* line;
        StandingClass outcome;
    } cases[] = {
        {R"({"id": 7, "state": "queued", "verdict": null, "outcome": null, "rank": null, "standing": null})", 0,
         "verifying", StandingUndecided},
        {R"({"state": "verifying"})", 0, "verifying", StandingUndecided},
        // Ranked, with the ranks the player reads.
        {R"({"state": "valid", "verdict": "valid: won in 00:05:02:000", "outcome": "won", "rank": 17,
             "standing": "ranked", "reason": null})", 3, "valid: rank 3 today, rank 17 of all time", StandingAccepted},
        {R"({"state": "valid", "outcome": "won", "rank": null, "standing": "ranked"})", 0,
         "valid: not your best today, not your best of all time", StandingAccepted},
        // The medal the run earned on its map is said last; a medal this client does not know is not.
        {R"({"state": "valid", "outcome": "won", "rank": 2, "standing": "ranked", "map": 4, "medal": "gold"})", 1,
         "valid: rank 1 today, rank 2 of all time, gold medal", StandingAccepted},
        {R"({"state": "valid", "outcome": "won", "rank": 2, "standing": "ranked", "medal": "<b>tin</b>"})", 1,
         "valid: rank 1 today, rank 2 of all time", StandingAccepted},
        // A server from before standings: a valid win is ranked, as it always was.
        {R"({"state": "valid", "outcome": "won", "rank": 2})", 2, "valid: rank 2 today, rank 2 of all time", StandingAccepted},
        // Held, on no board yet: not a success, and not a refusal either.
        {R"({"state": "valid", "outcome": "won", "rank": null, "standing": "held",
             "reason": "The pointer landed on its target in one frame 212 times."})", 0,
         "held for review: The pointer landed on its target in one frame 212 times.", StandingHeld},
        {R"({"state": "valid", "outcome": "won", "standing": "held", "reason": null})", 0, "held for review", StandingHeld},
        // A reason that already says what it is, is not said twice.
        {R"({"state": "valid", "outcome": "won", "standing": "held", "reason": "Held for review: 250 changes a second."})", 0,
         "held for review: 250 changes a second.", StandingHeld},
        {R"({"state": "valid", "outcome": "won", "standing": "hidden", "reason": "Hidden"})", 0, "hidden by a moderator",
         StandingNotAccepted},
        {R"({"state": "valid", "outcome": "won", "rank": 1, "standing": "bot", "reason": null})", 0,
         "valid: on the bots' board", StandingAccepted},
        {R"({"state": "valid", "outcome": "won", "standing": "rejected", "reason": "Tool-assisted: slowed down."})", 0,
         "rejected: Tool-assisted: slowed down.", StandingNotAccepted},
        {R"({"state": "valid", "outcome": "won", "standing": "rejected"})", 0, "rejected by a moderator", StandingNotAccepted},
        {R"({"state": "valid", "outcome": "won", "standing": "hidden", "reason": "The name alice is banned."})", 0,
         "hidden: The name alice is banned.", StandingNotAccepted},
        // A reason is text on one line: escapes decoded, markup kept as it is, line breaks gone.
        {R"({"state": "valid", "outcome": "won", "standing": "rejected", "reason": "caf\u00e9 \ud83d\ude00 <b>\"x\"</b>\nnext"})",
         0, "rejected: caf\xc3\xa9 \xf0\x9f\x98\x80 <b>\"x\"</b> next", StandingNotAccepted},
        // A standing this client does not know, none, or one of another kind: never taken for ranked.
        {R"({"state": "valid", "outcome": "won", "standing": "frozen"})", 0, "valid: not ranked (frozen)", StandingNotAccepted},
        {R"({"state": "valid", "outcome": "won", "rank": 4, "standing": null})", 0, "valid: not ranked (no standing given)",
         StandingNotAccepted},
        {R"({"state": "valid", "outcome": "won", "standing": ["ranked"]})", 0, "valid: not ranked (no standing given)",
         StandingNotAccepted},
        // A rank of another kind is no rank.
        {R"({"state": "valid", "outcome": "won", "rank": "3", "standing": "ranked"})", 0,
         "valid: not your best today, not your best of all time", StandingAccepted},
        // Runs not won have no standing: valid, unranked, a success as before.
        {R"({"state": "valid", "verdict": "valid: lost in 00:00:09:000", "outcome": "lost", "standing": null})", 0,
         "valid: a lost run; only won runs are ranked", StandingAccepted},
        {R"({"state": "valid", "outcome": "left"})", 0, "valid: a left run; only won runs are ranked", StandingAccepted},
        {R"({"state": "invalid", "verdict": "invalid: world differs at frame 6120", "standing": null})", 0,
         "invalid: world differs at frame 6120", StandingNotAccepted},
        {R"({"state": "invalid", "verdict": "the verifier ran out of time"})", 0, "invalid: the verifier ran out of time",
         StandingNotAccepted},
        {R"({"state": "unreadable", "verdict": "unreadable: truncated at byte 40"})", 0, "unreadable: truncated at byte 40",
         StandingNotAccepted},
    };
    for (const auto& c : cases) {
        RunStanding s;
        ReadRunAnswer(c.body, &s);
        ASSERT_TRUE(s.known) << c.body;
        s.rankDay = c.rankDay;
        EXPECT_EQ(StandingSentence(s), c.line) << c.body;
        EXPECT_EQ(ClassifyStanding(s), c.outcome) << c.body;
    }
}

// What a proxy, a cut-off body or a broken server gives: no run is known, nothing breaks, and
// the wait goes on.
TEST(BoardRunAnswers, AnswersThatCannotBeReadSayNothing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<std::string> answers = {"", "<html>502 Bad Gateway</html>", R"({"id": 12, "state": "val)", R"({"id" 12})",
                                  R"({"state": "valid", "outcome": "won", "standing": "ranked")", "[1, 2]", "null",
                                  R"("valid")", R"({"state": 3})", R"({"state": null})", R"({"nested": {"state": "valid"}})",
                                  R"({"state": "valid", "outcome": 1, "standing": "ranked"})", "{\"state\": \"\xff\"}",
                                  deep};
    for (const std::string& bad : answers) {
        RunStanding s;
        ReadRunAnswer(bad, &s);
        EXPECT_FALSE(s.known) << bad.substr(0, 60);
        EXPECT_EQ(ClassifyStanding(s), StandingUndecided) << bad.substr(0, 60);
    }
}

// ---- Submissions: the server's answer decides whether the run is kept to send again

static CannedAnswer AnswerFromName(const SeenRequest& request) {
    // The test picks the answer by the name it sends: name=sNNN answers status NNN.
    size_t at = request.target.find("name=s");
    int status = at == std::string::npos ? 500 : atoi(request.target.c_str() + at + 6);
    switch (status) {
    case 202: return {202, R"({"id": 41, "state": "queued", "url": "/api/runs/41", "key": "k-new"})", ""};
    case 200: return {200, R"({"id": 40, "state": "valid", "url": "/api/runs/40"})", ""};
    case 429: return {429, R"({"error": "Too many requests; wait 30 s."})", "Retry-After: 30\r\n"};
    case 403: return {403, R"({"error": "The key does not match the name s403."})", ""};
    case 502: return {502, "<html>Bad Gateway</html>", ""};
    case 204: return {202, R"({"state": "queued"})", ""};  // accepted, yet no run number
    case 205: return {202, R"({"id": "41", "note": {"id": 41}, "state": "queued"})", ""};  // a number only as text, or deeper
    case 206: return {202, R"({"id": 41, "state": "queued")", ""};                        // cut off
    case 401: return {403, R"({"error": "The name s401 is banned: \"runs sent by a program\".\nAsk a moderator."})", ""};
    default: return {status, R"({"error": "The run was recorded on another map than this server's."})", ""};
    }
}

TEST(BoardSubmission, TheAnswerDecidesWhatHappensToTheRun) {
    CannedServer server(AnswerFromName);
    const struct {
        const char* name;
        SendOutcome outcome;
        long long runId;
        const char* key;
        const char* sentence;
    } cases[] = {
        {"s202", SendAccepted, 41, "k-new", "sent: run 41"},
        {"s200", SendAccepted, 40, "", "sent: run 40, sent before"},
        {"s429", SendWaiting, 0, "", "not sent: Too many requests; wait 30 s."},
        {"s503", SendWaiting, 0, "", "not sent: The run was recorded on another map than this server's."},
        {"s502", SendWaiting, 0, "", "not sent: The server answered 502."},
        {"s403", SendRefused, 0, "", "refused: The key does not match the name s403."},
        {"s422", SendRefused, 0, "", "refused: The run was recorded on another map than this server's."},
        {"s204", SendRefused, 0, "", "refused: The server answered 202."},
        {"s205", SendRefused, 0, "", "refused: The server answered 202."},
        {"s206", SendRefused, 0, "", "refused: The server answered 202."},
        // A banned name: the server's reason, on one line.
        {"s401", SendRefused, 0, "", "refused: The name s401 is banned: \"runs sent by a program\". Ask a moderator."},
    };
    for (const auto& c : cases) {
        SendResult result;
        SendRun(BoardPlayer{server.Url() + "/", c.name, "secret"}, std::string("Q\0RB\r\n", 6), &result);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.runId, c.runId) << c.name;
        EXPECT_EQ(result.key, c.key) << c.name;
        EXPECT_EQ(result.sentence, c.sentence) << c.name;
    }
    // Every one went as the API wants it: the bytes whole, the key as a bearer, the name in the query.
    for (const SeenRequest& r : server.Seen()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target.compare(0, 16, "/api/runs?name=s"), 0) << r.target;
        EXPECT_EQ(r.authorization, "Bearer secret");
        EXPECT_EQ(r.contentType, "application/octet-stream");
        EXPECT_EQ(r.body, std::string("Q\0RB\r\n", 6));
    }
}

TEST(BoardSubmission, NamesAreEscapedAndNoKeyMeansNoAuthorization) {
    CannedServer server(AnswerFromName);
    SendResult result;
    SendRun(BoardPlayer{server.Url(), "a b&c=d/é", ""}, "x", &result);
    ASSERT_EQ(server.Seen().size(), 1u);
    EXPECT_EQ(server.Seen()[0].target, "/api/runs?name=a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(server.Seen()[0].authorization, "");
}

TEST(BoardSubmission, NoServerKeepsTheRunToSendLater) {
    std::string url = DeadServerUrl();
    SendResult result;
    SendRun(BoardPlayer{url, "alice", ""}, "x", &result);
    EXPECT_EQ(result.outcome, SendWaiting);
    std::string expected = "not sent: The server at " + url + " did not answer (";
    EXPECT_EQ(result.sentence.compare(0, expected.size(), expected), 0) << result.sentence;
}

static CannedAnswer StandingAnswers(const SeenRequest& request) {
    if (request.target == "/api/runs/7") return {200, R"({"id": 7, "state": "valid", "outcome": "won", "rank": 12})", ""};
    if (request.target == "/api/runs/8") return {200, R"({"id": 8, "state": "valid", "outcome": "won", "rank": 2})", ""};
    if (request.target == "/api/runs/10")
        return {200, R"({"id": 10, "state": "valid", "outcome": "won", "standing": "held", "reason": "Too fast."})", ""};
    if (request.target == "/api/runs/11") return {200, "<html>Bad Gateway</html>", ""};
    if (request.target == "/api/boards/day/around/bob?span=0")
        return {200, R"({"board": "day", "rows": [{"rank": 3, "name": "bob", "run": 7}]})", ""};
    if (request.target == "/api/runs/12")
        return {200, R"({"id": 12, "state": "valid", "outcome": "won", "rank": 1, "map": 4, "medal": "silver"})", ""};
    if (request.target == "/api/boards/day/around/bob?span=0&map=4")
        return {200, R"({"board": "day", "rows": [{"rank": 1, "name": "bob", "run": 12}]})", ""};
    return {404, R"({"error": "There is no run with that number."})", ""};
}

// Today's rank is the run's only when the day's board holds this very run as the player's best.
TEST(BoardSubmission, TodaysRankBelongsToTheRunItNames) {
    CannedServer server(StandingAnswers);
    RunStanding standing;
    ReadRunStanding(server.Url(), "bob", 7, &standing);
    EXPECT_EQ(standing.sentence, "valid: rank 3 today, rank 12 of all time");
    ReadRunStanding(server.Url(), "bob", 8, &standing);
    EXPECT_EQ(standing.sentence, "valid: not your best today, rank 2 of all time");
    ReadRunStanding(server.Url(), "bob", 12, &standing);  // a map's run: today's rank on that map's board
    EXPECT_EQ(standing.sentence, "valid: rank 1 today, rank 1 of all time, silver medal");
    ReadRunStanding(server.Url(), "bob", 9, &standing);
    EXPECT_FALSE(standing.known);
    EXPECT_EQ(standing.sentence, "There is no run with that number.");
    // A run on no board has no rank today to ask for; an answer that is no JSON is said so.
    size_t asked = server.Seen().size();
    ReadRunStanding(server.Url(), "bob", 10, &standing);
    EXPECT_EQ(standing.sentence, "held for review: Too fast.");
    EXPECT_EQ(server.Seen().size(), asked + 1);
    ReadRunStanding(server.Url(), "bob", 11, &standing);
    EXPECT_FALSE(standing.known);
    EXPECT_EQ(standing.sentence, "The server's answer about run 11 could not be read.");
}

// ---- A board's map fetched by its number (GET /api/maps/ID, then its file)

static const char BoardMapSummary[] =
    R"({"id": %d, "name": "Cross\u0007ing", "author": "ada", "state": "%s", "identity": "%s", "reason": %s})";

static CannedAnswer BoardMapAnswers(const SeenRequest& request) {
    char body[400];
    int id = atoi(request.target.c_str() + strlen("/api/maps/"));
    bool file = request.target.size() > 4 && request.target.compare(request.target.size() - 4, 4, "/map") == 0;
    if (file) return id == 7 ? CannedAnswer{200, std::string(70000, 'g'), ""} : CannedAnswer{200, "the map's rows", ""};
    const char* state = id == 3 ? "held" : "published";
    const char* identity = id == 4 ? "9C0F5D5F0B3A1E27" : id == 5 ? "9c0f5d5f" : "9c0f5d5f0b3a1e27";
    const char* reason = id == 3 ? "\"Held for review: too fast.\"" : "null";
    if (id == 9) return {404, R"({"error": "There is no map with that number."})", ""};
    if (id == 10) return {200, "<html>Bad Gateway</html>", ""};
    snprintf(body, sizeof body, BoardMapSummary, id == 6 ? 60 : id, state, identity, reason);
    return {200, body, ""};
}

TEST(BoardMaps, OnlyAPublishedMapTheServerNamesWholeIsFetched) {
    CannedServer server(BoardMapAnswers);
    const struct {
        long long id;
        bool fetched;
        const char* why;
    } cases[] = {
        {2, true, ""},
        {3, false, "map 3 is not published (held: Held for review: too fast.)."},
        {4, false, "The server's answer about map 4 could not be read."},  // an identity not as the server writes it
        {5, false, "The server's answer about map 5 could not be read."},  // cut short
        {6, false, "The server's answer about map 6 could not be read."},  // about another map
        {7, false, "did not answer (the answer was larger than 65536 bytes)."},
        {9, false, "There is no map with that number."},
        {10, false, "The server's answer about map 10 could not be read."},
    };
    for (const auto& c : cases) {
        BoardMap map;
        std::string why;
        EXPECT_EQ(ReadBoardMap(server.Url() + "/", c.id, 65536, &map, &why), c.fetched) << c.id;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.id << ": " << why;
        if (!c.fetched) continue;
        EXPECT_EQ(map.identity, 0x9c0f5d5f0b3a1e27ULL);
        EXPECT_EQ(map.name, "Cross ing");  // on one line, whatever the server sends
        EXPECT_EQ(map.author, "ada");
        EXPECT_EQ(map.file, "the map's rows");
    }
    // No server at all.
    std::string url = DeadServerUrl(), why;
    BoardMap map;
    EXPECT_FALSE(ReadBoardMap(url, 2, 65536, &map, &why));
    EXPECT_EQ(why.compare(0, 16, "The server at ht"), 0) << why;
}

// ---- The player's folder

TEST(BoardPlayerFolder, KeysAreKeptPerNameForThePlayerAlone) {
    EnterTempDir();
    EXPECT_EQ(ReadPlayerKey(PlayerKeyFileName, "alice"), "");
    ASSERT_TRUE(KeepPlayerKey(PlayerKeyFileName, "alice", "k1"));
    ASSERT_TRUE(KeepPlayerKey(PlayerKeyFileName, "bob", "k2"));
    ASSERT_TRUE(KeepPlayerKey(PlayerKeyFileName, "ALICE", "k3"));  // one name whatever the case
    EXPECT_EQ(ReadPlayerKey(PlayerKeyFileName, "Alice"), "k3");
    EXPECT_EQ(ReadPlayerKey(PlayerKeyFileName, "bob"), "k2");
    EXPECT_EQ(ReadPlayerKey(PlayerKeyFileName, "bo"), "");
    EXPECT_EQ(ReadFileBytes(PlayerKeyFileName), "bob k2\nALICE k3\n");
    struct stat info;
    ASSERT_EQ(stat(PlayerKeyFileName, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(BoardPlayerFolder, TheBoardSettingsAreReadFromTheSettingsFile) {
    EnterTempDir();
    std::string server = "unchanged", name = "unchanged";
    ReadBoardSettings(BoardSettingsFileName, &server, &name);
    EXPECT_EQ(server + " " + name, "unchanged unchanged");
    WriteTextFile(BoardSettingsFileName, "# mine\r\nscale = 2\r\nrecords_server = http://h:8080/\r\n"
                                         "records_name = Ann_1\r\n");
    ReadBoardSettings(BoardSettingsFileName, &server, &name);
    EXPECT_EQ(server, "http://h:8080/");
    EXPECT_EQ(name, "Ann_1");
}

// ---- The game's sender

// How long the sender's thread is waited for: it ends its exchanges with the loopback server in
// moments, and only a hung thread takes minutes, however loaded the machine.
const int SenderPatienceMs = 120000;

class BoardSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnterTempDir();
        WriteFixturePlayMedia();
        ASSERT_TRUE(StartTestGame());
    }
    void TearDown() override { StopRecordsSender(); }

    // A game won with a new best time, as the frame loop plays it: bestrun.qreplay is written.
    static void WinWithANewBest(int runTimeMs) {
        ScreenState = NewGame;
        RunFrame();
        for (int i = 0; i < 3; i++) RunFrame();
        RunTimeMs = runTimeMs;
        SaveBestTime();
        ScreenState = MainMenu;
        RunFrame();
    }
    static int OutboxCount() {
        int count = 0;
        for (const std::string& name : FolderNamesIn(OutboxFolder)) count += name.size() > 8;
        return count;
    }
    static std::vector<std::string> FolderNamesIn(const char* folder) {
        std::vector<std::string> names;
        if (chdir(folder) != 0) return names;
        names = FolderNames();
        EXPECT_EQ(chdir(".."), 0);
        return names;
    }
};

static CannedAnswer AcceptAndJudge(const SeenRequest& request) {
    if (request.method == "POST") return {202, R"({"id": 5, "state": "queued", "url": "/api/runs/5", "key": "k5"})", ""};
    if (request.target == "/api/runs/5") return {200, R"({"id": 5, "state": "valid", "outcome": "won", "rank": 1})", ""};
    return {200, R"({"board": "day", "rows": [{"rank": 1, "run": 5}]})", ""};
}

TEST_F(BoardSenderTest, WithoutAServerNothingStartsAndNothingIsWritten) {
    StartBoardSender(nullptr, nullptr);
    EXPECT_FALSE(RecordsSenderRunning());
    EXPECT_EQ(RecordsHooks.runWritten, nullptr);
    EXPECT_EQ(RecordsHooks.afterFrame, nullptr);
    // A server without a name sends nothing either.
    WriteTextFile(BoardSettingsFileName, "records_server = http://127.0.0.1:9\n");
    StartBoardSender(nullptr, nullptr);
    EXPECT_FALSE(RecordsSenderRunning());
    WinWithANewBest(5000);
    std::vector<std::string> names = FolderNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(OutboxFolder)), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(PlayerKeyFileName)), 0);
}

TEST_F(BoardSenderTest, ANewBestIsSentJudgedAndShownInTheCaption) {
    CannedServer server(AcceptAndJudge);
    StartBoardSender(server.Url().c_str(), "alice");
    ASSERT_TRUE(RecordsSenderRunning());
    WinWithANewBest(5000);
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    std::vector<SeenRequest> seen = server.Seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/api/runs?name=alice");
    EXPECT_EQ(seen[0].body, ReadFileBytes("bestrun.qreplay"));
    EXPECT_EQ(seen[1].target, "/api/runs/5");
    EXPECT_EQ(OutboxCount(), 0);
    EXPECT_EQ(ReadPlayerKey(PlayerKeyFileName, "alice"), "k5");
    RunFrame();
    char* caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    EXPECT_STREQ(caption, "Quorb - valid: rank 1 today, rank 1 of all time");
    // A slower game is no new best: nothing more is sent.
    ScreenState = NewGame;
    RunFrame();
    RunTimeMs = 9000;
    SaveBestTime();
    ScreenState = MainMenu;
    RunFrame();
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    EXPECT_EQ(server.Seen().size(), seen.size());
}

// The frame that wrote the run only hands over its path, even while the server holds the thread:
// each frame returns while the first send still waits for an answer that never comes (a frame
// that waited for it would hang here until the client's own time-out).
TEST_F(BoardSenderTest, AServerThatNeverAnswersDelaysNoFrame) {
    CannedServer server(AcceptAndJudge, true);
    StartBoardSender(server.Url().c_str(), "alice");
    WinWithANewBest(5000);
    for (int game = 0; game < 3; game++) {
        ScreenState = NewGame;
        RunFrame();
        RunTimeMs = 4000 - game * 100;
        SaveBestTime();
        ScreenState = MainMenu;
        RunFrame();  // writes both files and hands the best one over
        EXPECT_FALSE(RecordsSenderIdle(0)) << "game " << game;
    }
}

// A stopped server leaves the run in the outbox; the next start sends it, once.
TEST_F(BoardSenderTest, ARunThatCannotBeSentWaitsForTheNextStart) {
    StartBoardSender(DeadServerUrl().c_str(), "alice");
    WinWithANewBest(5000);
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    EXPECT_EQ(OutboxCount(), 1);
    std::string best = ReadFileBytes("bestrun.qreplay");
    StopRecordsSender();

    CannedServer server(AcceptAndJudge);
    StartBoardSender(server.Url().c_str(), "alice");
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    EXPECT_EQ(OutboxCount(), 0);
    StopRecordsSender();
    StartBoardSender(server.Url().c_str(), "alice");
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    int posts = 0;
    for (const SeenRequest& r : server.Seen()) {
        if (r.method != "POST") continue;
        posts++;
        EXPECT_EQ(r.body, best);
    }
    EXPECT_EQ(posts, 1);
}

// Under --daily the day's game goes when it ends, a best or not; a game left is not sent, nor
// are the games played after the day's one, which no longer meet the day's zombies.
TEST_F(BoardSenderTest, OnlyTheDailyGameThatEndsIsSent) {
    CannedServer server(AcceptAndJudge);
    WinWithANewBest(3000);  // the record stands before the daily run
    Launch.daily = true;
    SeedForLaunch();
    StartBoardSender(server.Url().c_str(), "alice");
    WinWithANewBest(9000);  // no new best, yet the daily game, ended
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    std::vector<SeenRequest> seen = server.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].body, ReadFileBytes("lastrun.qreplay"));
    EXPECT_NE(seen[0].body, ReadFileBytes("bestrun.qreplay"));
    WinWithANewBest(8000);  // the next game of the session: no best, not the day's
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    EXPECT_EQ(server.Seen().size(), seen.size());
    SeedForLaunch();
    ScreenState = NewGame;
    RunFrame();
    RunFrame();
    QuitRequested = 1;
    ReplayProgramEnds();  // the window closed in the middle of the day's game: it is left
    ASSERT_TRUE(RecordsSenderIdle(SenderPatienceMs));
    EXPECT_EQ(server.Seen().size(), seen.size());
    Launch.daily = false;
}
