// Games back to back through the game's own screen step with the autoplay bot at the controls:
// won, lost and abandoned ones, the pause overlay now and then, the menu between games. After
// every new game the world must be exactly a fresh one, and the live heap must not grow from
// game to game. QUORB_SOAK_FRAMES (default 2500) and QUORB_SOAK_GAME_FRAMES (default 800)
// set the length; scripts/soak runs it long.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "autoplay.h"
#include "bot.h"
#include "frontend/run_timer.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "terrain_reference.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC does not ship its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

long EnvNumber(const char* name, long fallback) {
    const char* text = getenv(name);
    return text && *text ? atol(text) : fallback;
}

// Bytes the program holds on the heap right now; freed blocks that the address sanitizer keeps
// in quarantine do not count.
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// How a game of the soak is brought to its end.
enum Ending { ForcedWin, ForcedLoss, PlayedOut };

struct SoakGame {
    Ending ending;
    long frames = 0;
    int zombiesAtStart = 0;
    bool won = false, lost = false;
    size_t liveHeap = 0;
    long residentKb = 0;
};

// The bot decides every eighth frame, about a person's reaction time; its keys, pointer and
// fire button stay as it set them in between. (Its route finding costs far more than a game
// frame in the unoptimised sanitizer build.)
const long BotEvery = 8;

// One frame as the frame loop runs it, with the bot's input in place of the event queue and a
// fixed frame length, so the game runs at its normal pace however long a frame really takes.
void SoakFrame(long frame, bool escape = false) {
    if (frame % BotEvery == 0) BotStep();
    KeyState[SDLK_ESCAPE] = escape ? Pressed : Up;
    FrameTimeMs = 16;
    if (OverlayOpenness == 0) RunScreen();
    RunOverlay();
    SDL_Flip(ScreenSurface);
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string root = GeneratedMediaRoot();
        if (root.empty()) GTEST_SKIP() << "the media have not been generated";
        EnterTempDir();
        ASSERT_EQ(symlink((root + "/Media").c_str(), "Media"), 0);
        ASSERT_TRUE(StartTestGame());
        srand(20240601);
    }

    // The world right after a new game: the player alone at its start, every zombie untouched,
    // nothing left of the game before, and the terrain exactly as the first build made it.
    void ExpectFreshWorld(SoakGame& game) {
        ASSERT_EQ(ScreenState, Playing);
        ASSERT_NE(PlayerActor, nullptr);
        EXPECT_EQ(PlayerActor->x, 2988.0f);
        EXPECT_EQ(PlayerActor->y, 3852.0f);
        EXPECT_EQ(PlayerActor->health, 100.0f);
        EXPECT_EQ(RunTimeMs, 0);
        int actors = 0, players = 0, zombies = 0, touched = 0;
        for (int y = 0; y < 100; y++) {
            for (int x = 0; x < 100; x++) {
                for (int k = 0; k < ActorBins.count[x][y]; k++) {
                    const Actor* a = ActorBins.actors[x][y][k];
                    actors++;
                    players += a->isPlayer;
                    zombies += a->type == Zombie;
                    touched += a->type == Zombie && (a->health != 100.0f || a->angle != 0.0f);
                }
            }
        }
        EXPECT_EQ(actors, 1 + zombies);
        EXPECT_EQ(players, 1);
        EXPECT_EQ(touched, 0);
        EXPECT_GE(zombies, 950);
        EXPECT_LE(zombies, 1000);
        game.zombiesAtStart = zombies;
        if (freshTerrain.empty()) {
            freshTerrain = CopyTerrain();
        } else {
            EXPECT_EQ(FirstTerrainDifference(CopyTerrain(), freshTerrain), "") << "a cut of an earlier game survived";
        }
    }

    // Ends the game the way it was chosen to end, once the bot has played for a while.
    void ForceEnding(Ending ending) {
        if (ending == ForcedWin) {
            for (int y = 0; y < 100; y++) {
                for (int x = 0; x < 100; x++) {
                    for (int k = 0; k < ActorBins.count[x][y]; k++) ActorBins.actors[x][y][k]->health -= 100;
                }
            }
            PlayerActor->health = 100;
        } else if (ending == ForcedLoss) {
            // A last few zombies catch the player with almost no health left.
            PlayerActor->health = 0.4f;
            for (int i = 0; i < 4; i++) CreateActor(Zombie, PlayerActor->x + (i < 2 ? 14 : -14), PlayerActor->y + (i % 2 ? 14 : -14), 0);
        }
    }

    SoakGame PlayOneGame(Ending ending, long frameLimit) {
        SoakGame game;
        game.ending = ending;
        ScreenState = NewGame;
        SoakFrame(1);
        ResetBot();
        ExpectFreshWorld(game);
        game.liveHeap = LiveHeapBytes();
        game.residentKb = ResidentKb();
        long forceAt = frameLimit / 2, pauseAt = frameLimit / 4;
        while (ScreenState == Playing && game.frames < frameLimit) {
            if (game.frames == forceAt) ForceEnding(ending);
            // The pause overlay opens for a moment and closes again.
            SoakFrame(game.frames, game.frames == pauseAt || game.frames == pauseAt + 2);
            game.frames++;
            if (game.frames % 100 == 0) {
                std::string why;
                EXPECT_TRUE(WorldIsConsistent(&why)) << why;
            }
        }
        while (OverlayOpenness != 0) SoakFrame(1);
        game.won = ScreenState == MainMenu && CountZombies() == 0;
        game.lost = ScreenState == MainMenu && !game.won;
        if (game.won) {
            std::ifstream record("besttime.dat");
            int stored = 0;
            EXPECT_TRUE(record >> stored);
            EXPECT_EQ(stored, BestTimeMs);
            EXPECT_LE(BestTimeMs, RunTimeMs);
        }
        for (int i = 0; i < 3; i++) SoakFrame(1);  // the menu (or the abandoned game) a little longer
        return game;
    }

    TerrainCopy freshTerrain;
};

TEST_F(SoakTest, GamesBackToBackStayFreshAndDoNotGrow) {
    const long totalFrames = EnvNumber("QUORB_SOAK_FRAMES", 2500);
    const long gameFrames = EnvNumber("QUORB_SOAK_GAME_FRAMES", 800);
    const Ending endings[] = {ForcedWin, ForcedLoss, PlayedOut};
    std::vector<SoakGame> games;
    games.reserve(totalFrames / 50 + 16);  // growing it would show in the heap between games
    long frames = 0;
    while (frames < totalFrames && !HasFatalFailure()) {
        games.push_back(PlayOneGame(endings[games.size() % 3], gameFrames));
        frames += games.back().frames;
    }
    int won = 0, lost = 0;
    printf("game  ending  frames  zombies  outcome     live heap   resident\n");
    for (size_t i = 0; i < games.size(); i++) {
        const SoakGame& g = games[i];
        const char* endingNames[] = {"win", "loss", "play"};
        printf("%4zu  %-6s  %6ld  %7d  %-10s  %9zu  %6ld kB\n", i + 1, endingNames[g.ending], g.frames,
               g.zombiesAtStart, g.won ? "won" : g.lost ? "lost" : "abandoned", g.liveHeap, g.residentKb);
        won += g.won;
        lost += g.lost;
        if (g.ending == ForcedWin) {
            EXPECT_TRUE(g.won) << "game " << i + 1;
        } else if (g.ending == ForcedLoss) {
            EXPECT_TRUE(g.lost) << "game " << i + 1;
        }
    }
    printf("%zu games, %ld frames, %d won, %d lost\n", games.size(), frames, won, lost);
    EXPECT_GE(won, 1);
    EXPECT_GE(lost, 1);
    // The first game settles what stays allocated for the run (the ground canvas has content,
    // the fonts and sheets have been drawn from); from the second on the heap holds the same
    // world each time, give or take the few zombies a full cell did not take.
    ASSERT_GE(games.size(), 3u);
    for (size_t i = 2; i < games.size(); i++) {
        EXPECT_LE(games[i].liveHeap, games[1].liveHeap + 64 * 1024) << "game " << i + 1;
    }
}

}  // namespace
