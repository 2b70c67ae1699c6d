// The figures of each game played in the page, gathered as it is played (the replay's figures,
// taken from the game through the race's hooks, which it passes on), and those of the player's
// best run kept beside it (bestrun.qstats in the player's folder): after a won or lost game the
// page shows the one against the other.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/run_timer.h"
#include "replay/format.h"
#include "replay/playback.h"
#include "replay/run_stats.h"
#include "replay/run_stats_feed.h"
#include "replay/run_stats_text.h"
#include "shell/frame_loop.h"
#include "shell/race_hooks.h"
#include "shell/replay_hooks.h"
#include "web_figures.h"
#include "world/actors.h"
#include "world/new_game.h"

static const char BestFiguresPath[] = "bestrun.qstats";

// The game being played, the best run's figures, and what the page reads after a game.
struct LiveFigures {
    RaceHookSet passOn;  // the race's own hooks, called first
    bool gathering;
    RunStatsBuilder game;
    bool haveBest;
    RunStats best;
    int finished;                    // games whose figures were taken
    std::string last, bestBefore;    // JSON of the last game and of the best as it stood before it
};

static LiveFigures Live;

static void ReadBestFigures() {
    std::vector<uint8_t> bytes;
    char why[256];
    Live.haveBest = ReadReplaySizedFile(BestFiguresPath, &bytes, why, sizeof why) &&
                    DecodeRunStats(bytes.data(), bytes.size(), &Live.best, why, sizeof why);
}

static void KeepBestFigures() {
    std::vector<uint8_t> bytes;
    EncodeRunStats(Live.best, &bytes);
    if (FILE* out = fopen(BestFiguresPath, "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
}

static void GameSetUp() {
    if (Live.passOn.gameSetUp) Live.passOn.gameSetUp();
    // A replay watched is not the player's game.
    Live.gathering = !ReplayPlayingBack;
    if (Live.gathering) StartRunStatsFeed(&Live.game);
}

// The end of a game: its figures against the best's, and a faster win the new best.
static void GameEnded() {
    bool won = PlayerActor && PlayerActor->health > 0;
    StopRunStatsFeed(&Live.game, won ? ReplayWon : ReplayLost, 0);
    Live.gathering = false;
    Live.last = RunStatsJson(Live.game.stats);
    Live.bestBefore = Live.haveBest ? RunStatsJson(Live.best) : std::string();
    if (won && (!Live.haveBest || Live.game.stats.runTimeMs < Live.best.runTimeMs)) {
        Live.best = Live.game.stats;
        Live.haveBest = true;
        KeepBestFigures();
    }
    Live.finished++;
}

static void GameUpdated() {
    if (Live.passOn.gameUpdated) Live.passOn.gameUpdated();
    if (!Live.gathering) return;
    FeedRunStats(&Live.game);
    if (ScreenState != Playing) GameEnded();
}

void InstallLiveFigures() {
    Live.passOn = RaceHooks;
    RaceHooks.gameSetUp = GameSetUp;
    RaceHooks.gameUpdated = GameUpdated;
    ReadBestFigures();
}

extern "C" {

// How many games' figures were taken; the page shows them when this changes.
EMSCRIPTEN_KEEPALIVE int QuorbGamesFigured() { return Live.finished; }

// The last game's figures as JSON ("" before any).
EMSCRIPTEN_KEEPALIVE const char* QuorbLastFigures() { return Live.last.c_str(); }

// The best run's figures as they stood before the last game, as JSON ("" for none).
EMSCRIPTEN_KEEPALIVE const char* QuorbBestFigures() { return Live.bestBefore.c_str(); }
}
