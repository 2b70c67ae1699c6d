// quorb-autoplay: plays whole games headless with the game's own code and a bot at the controls.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "autoplay.h"
#include "maps/map_play.h"
#include "race/race.h"
#include "shell/random.h"

// "run.qreplay" for game 3 becomes "run-3.qreplay".
static std::string NumberedPath(const std::string& path, int game) {
    // The last ".qreplay" in the path marks where the stem ends. A path without one is taken
    // whole, so "run" for game 3 also becomes "run-3.qreplay".
    std::string::size_type dot = path.rfind(".qreplay");
    std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    return stem + "-" + std::to_string(game) + ".qreplay";
}

static void Usage() {
    // The defaults printed for --games and --progress are set at the top of main, so a change
    // there needs a change here too.
    printf("usage: quorb-autoplay [options]   (run from the folder holding Media/)\n"
           "  --seed N          random seed (default 1)\n"
           "  --daily           the seed of today's daily run (the UTC date, as quorb --daily seeds)\n"
           "  --frame-ms N      fixed frame length in milliseconds (default 16)\n"
           "  --frames N        frame limit per game (default 200000)\n"
           "  --games N         games to play back to back, with seeds counting up (default 1)\n"
           "  --no-draw         update only, do not draw\n"
           "  --check           check the world's consistency after every frame\n"
           "  --screenshot N    save the screen as PNG every N frames\n"
           "  --screenshot-from F  the first frame saved (default N)\n"
           "  --pause-shot N    after frame N, open the pause overlay and save it as PNG\n"
           "  --screenshot-dir D  where screenshots go (default .)\n"
           "  --progress N      print a progress line every N frames (default 1000)\n"
           "  --record FILE     write each game as a replay (with --games, game K goes to FILE-K.qreplay)\n"
           "  --unmarked        record without the bot's mark in the replay's header\n"
           "  --session         later games carry on from the earlier ones, as in one run of the game\n"
           "  --leave-at N      after frame N, leave the game through the pause overlay's Exit\n"
           "  --map FILE        play on the map in FILE (checked first) instead of the shipped map\n"
           "  --race FILE       race the run in FILE (.qreplay or .qghost): its ghost and splits drawn\n"
           "                    as the game draws them\n");
}

// Arguments are parsed in full before anything is opened, then the map, the headless screen and
// the race are set up once, and the games run one after another on the same options, with only the
// seed and the record path changed between them.
int main(int argc, char** argv) {
    AutoplayOptions options;
    options.progressEvery = 1000;
    int games = 1;
    const char* racePath = nullptr;
    const char* mapPath = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // The next argument, or null after the last one. It is taken as a value even when it
        // begins with "--".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Options that take no value must be tested before the branch that refuses a missing one.
        // Below it, a closing "--check" would print the usage and exit with 2.
        if (!strcmp(arg, "--no-draw")) {
            options.draw = false;
        } else if (!strcmp(arg, "--check")) {
            options.checkEveryFrame = true;
        } else if (!strcmp(arg, "--unmarked")) {
            options.unmarked = true;
        } else if (!strcmp(arg, "--session")) {
            options.session = true;
        } else if (!strcmp(arg, "--daily")) {
            // Writes the same field as --seed, so whichever of the two comes later on the command
            // line wins.
            options.seed = DailySeed((long long)time(nullptr));
        } else if (!strcmp(arg, "--help") || !value) {
            // From here on value is not null, so the branches below use it unchecked. An unknown
            // option in last place also ends here.
            Usage();
            return strcmp(arg, "--help") ? 2 : 0;
        } else if (!strcmp(arg, "--seed")) {
            // The i++ steps over the value, so that the loop does not read it as an option; each
            // branch below does the same.
            options.seed = (unsigned)strtoul(value, nullptr, 10), i++;
        } else if (!strcmp(arg, "--frame-ms")) {
            options.frameMs = atoi(value), i++;
        } else if (!strcmp(arg, "--frames")) {
            options.frameLimit = atol(value), i++;
        } else if (!strcmp(arg, "--games")) {
            games = atoi(value), i++;
        } else if (!strcmp(arg, "--screenshot")) {
            options.screenshotEvery = atoi(value), i++;
            // Fills in the first frame only while it is still zero: "--screenshot 50" alone starts
            // at 50, while "--screenshot-from 10" keeps its 10 whether it comes before or after.
            if (!options.screenshotFrom) options.screenshotFrom = options.screenshotEvery;
        } else if (!strcmp(arg, "--screenshot-from")) {
            options.screenshotFrom = atol(value), i++;
        } else if (!strcmp(arg, "--pause-shot")) {
            options.pauseShotFrame = atol(value), i++;
        } else if (!strcmp(arg, "--screenshot-dir")) {
            options.screenshotDir = value, i++;
        } else if (!strcmp(arg, "--record")) {
            options.recordPath = value, i++;
        } else if (!strcmp(arg, "--leave-at")) {
            options.leaveFrame = atol(value), i++;
        } else if (!strcmp(arg, "--map")) {
            mapPath = value, i++;
        } else if (!strcmp(arg, "--race")) {
            racePath = value, i++;
        } else if (!strcmp(arg, "--progress")) {
            options.progressEvery = atoi(value), i++;
        } else {
            Usage();
            return 2;
        }
    }
    // A refused map is told before anything starts.
    if (mapPath && !PlayLaunchMap(mapPath, "quorb-autoplay")) return 1;
    if (!StartAutoplay()) {
        fprintf(stderr, "quorb-autoplay: cannot open the headless screen\n");
        return 1;
    }
    if (racePath) {
        InstallRace();
        TakeRaceFile(racePath, "quorb-autoplay");
    }
    int won = 0, inconsistent = 0;
    // The loop overwrites options.seed, so the start is kept apart: seed 7 with three games plays
    // 7, 8 and 9. The sum is unsigned and wraps to 0 past the largest seed.
    unsigned firstSeed = options.seed;
    // Kept unnumbered for the same reason; numbering the last game's path again would give
    // "run-1-2.qreplay".
    std::string recordPath = options.recordPath;
    Uint64 firstTerrain = 0;
    for (int game = 1; game <= games; game++) {
        options.seed = firstSeed + game - 1;
        // A single game records to the path exactly as given, with no number or extension added.
        if (!recordPath.empty() && games > 1) options.recordPath = NumberedPath(recordPath, game);
        printf("game %d, seed %u\n", game, options.seed);
        GameSummary summary = PlayGame(options);
        PrintSummary(summary);
        won += summary.won;
        // Every game must start from exactly the map's own terrain and one player among its zombies.
        if (game == 1) firstTerrain = summary.startTerrainHash;
        // With 40 zombies there must be 41 actors. Game 1 is compared with its own terrain hash,
        // so only the actor count can fail it; the terrain test counts from game 2.
        bool freshStart = summary.startActors == 1 + summary.startZombies && summary.startTerrainHash == firstTerrain;
        if (!freshStart) printf("not fresh    the game did not start from a fresh world\n");
        // A game adds one at most, however many of the three checks it fails.
        inconsistent += !summary.inconsistency.empty() || !freshStart || !summary.replayFault.empty();
    }
    printf("won %d of %d\n", won, games);
    // Lost games do not change the exit code: 3 means a failed check, 2 a bad command line, 1 a
    // refused map or no screen.
    return inconsistent ? 3 : 0;
}
