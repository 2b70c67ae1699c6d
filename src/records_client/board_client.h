// Sending a run to the board's server and following it to its verdict, in the sentences the
// player reads (the page says the same ones). Blocking: for the replay tool and the sender's
// thread. The player's key and board settings live in the player's folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern const char PlayerKeyFileName[];      // "records.key": NAME KEY lines, readable by the player alone
extern const char* const BoardSettingsFileName;  // the settings file: records_server and records_name are read from it

// Who sends, and where to.
struct BoardPlayer {
    std::string server;  // http://host:port, as the player gave it
    std::string name;    // the name on the board
    std::string key;     // the name's key; empty until it has one
};

enum SendOutcome {
    SendAccepted,  // the server holds the run (new, or the same file sent before)
    SendRefused,   // the server will never take this file under this name: do not send it again
    SendWaiting,   // not taken now (no answer, too many requests, server busy): send it later
};

// What a submission came to.
struct SendResult {
    SendOutcome outcome;
    long long runId;       // when accepted
    std::string key;       // the name's new key, when this run claimed it
    std::string sentence;  // the line the player reads
    long long mapId;       // the map, when a map was sent
};

// How a run stands on the server.
struct RunStanding {
    bool known;            // the server answered about the run, in an answer that could be read
    std::string state;     // queued, verifying, valid, invalid, unreadable
    std::string verdict;   // the verifier's line
    std::string outcome;   // won, lost or left, once valid
    std::string standing;  // a valid won run's: ranked, held, bot, rejected, hidden (ranked from a server that
                           // sends none); empty for any other run
    std::string reason;    // the sentence that held, rejected or hid the run; empty for none
    long long rankAll;     // its rank of all time; 0 when it is not the player's best there
    long long rankDay;     // its rank today; 0 when it is not the player's best today
    std::string medal;     // author, gold, silver or bronze on its map; empty for none
    long long mapId;       // the published map it was played on; 0 for the shipped map
    std::string sentence;  // the line the player reads
};

// What a verdict comes to for the one who sent the run (quorb-replay submit --wait's exit status).
enum StandingClass {
    StandingAccepted,     // valid and, if won, ranked or on the bots' board
    StandingHeld,         // valid, won and held until a moderator decides
    StandingNotAccepted,  // invalid, unreadable, rejected, hidden, or a standing this client does not know
    StandingUndecided,    // no verdict yet, or no answer that could be read
};

// Posts the replay's bytes to the server under the player's name (with the key, if any).
void SendRun(const BoardPlayer& player, const std::string& bytes, SendResult* result);
// Publishes a map: posts the author's won run carrying it (with the map's name, when given).
void SendMap(const BoardPlayer& player, const std::string& bytes, const std::string& mapName, SendResult* result);
// The line for a map's state on the server: "published: map 3, author time 4:10.000", or why not.
void ReadMapStanding(const std::string& server, long long mapId, std::string* sentence);
// Asks the server how run runId stands (and, once ranked, its rank today for player name).
void ReadRunStanding(const std::string& server, const std::string& name, long long runId, RunStanding* standing);
// Reads the body of the server's answer about one run (GET /api/runs/ID) into standing, all but
// the rank today and the sentence; known is false when the body is no such answer.
void ReadRunAnswer(const std::string& body, RunStanding* standing);
// A published map as the server names it, and its file as the server sends it.
struct BoardMap {
    long long id;            // its number on the board
    uint64_t identity;       // its identity as the server names it
    std::string name;        // its name and author, on one line each
    std::string author;
    std::string file;        // the map file, not checked yet
};
// Reads published map mapId's summary and file (at most maxFileBytes); false with the
// player's line when the server has no such map published or cannot be read.
bool ReadBoardMap(const std::string& server, long long mapId, size_t maxFileBytes, BoardMap* map, std::string* why);
// Whether a state is the verifier's last word.
bool StandingIsFinal(const std::string& state);
// The line for a run's state, standing, ranks and verdict.
std::string StandingSentence(const RunStanding& standing);
// What the run's standing comes to for its sender.
StandingClass ClassifyStanding(const RunStanding& standing);
// Polls the run until its verdict or until seconds have passed, calling tell with each new
// line; true when a verdict came. stop, when set by another thread, ends the wait early.
bool WaitForVerdict(const std::string& server, const std::string& name, long long runId, int seconds,
                    void (*tell)(const std::string& line, void* data), void* data, const volatile bool* stop,
                    RunStanding* standing);

// The key kept for name in the key file; empty when there is none.
std::string ReadPlayerKey(const char* path, const std::string& name);
// Keeps name's key in the key file (replacing an older one of that name), readable by the
// player alone; false when it cannot be written.
bool KeepPlayerKey(const char* path, const std::string& name, const std::string& key);
// The board's server and the player's name from a settings file (records_server and
// records_name, read by the settings module); what is absent is left as it was.
void ReadBoardSettings(const char* path, std::string* server, std::string* name);
