/*
 * Counts deaths, shots, hits and wall cuts heard through the shared sound hook, and hands them
 * with the player's state to the figures after each update. Starting puts the listener in front of
 * the installed sound, feeding empties the counts, and stopping puts the earlier hook back before
 * it finishes the figures.
 */
#include "replay/run_stats_feed.h"

#include "frontend/run_timer.h"
#include "replay/run_stats.h"
#include "replay/world_facts.h"
#include "shell/sound_hooks.h"
#include "world/actors.h"
#include "world/new_game.h"

// The events heard since the last update was added, and the sound they are passed on to.
struct HeardEvents {
    bool listening;
    void (*passOn)(int event, bool placed, float x, float y);
    int kills, shots, hits, walls;
};

static HeardEvents Heard;

static void Hear(int event, bool placed, float x, float y) {
    if (event == SoundDeath) Heard.kills++;
    else if (event == SoundShot) Heard.shots++;
    else if (event == SoundHit) Heard.hits++;
    else if (event == SoundWall) Heard.walls++;
    if (Heard.passOn) Heard.passOn(event, placed, x, y);
}

void StartRunStatsFeed(RunStatsBuilder* builder) {
    const Actor* player = PlayerActor;
    StartRunStats(builder, CountZombies(), player ? player->health : 0, player ? player->x : 0, player ? player->y : 0);
    // On a second start the hook is already Hear; saving that as passOn would make it call itself
    // endlessly.
    if (!Heard.listening) Heard.passOn = SoundHooks.play;
    Heard = {true, Heard.passOn, 0, 0, 0, 0};
    SoundHooks.play = Hear;
}

void FeedRunStats(RunStatsBuilder* builder) {
    const Actor* player = PlayerActor;
    // Events heard without a player stay counted and go into the next update that has one.
    if (!player) return;
    RunFrameFacts facts = {RunTimeMs, Heard.kills, Heard.shots, Heard.hits, Heard.walls, player->health, player->x, player->y};
    AddRunFrame(builder, facts);
    Heard.kills = Heard.shots = Heard.hits = Heard.walls = 0;
}

void StopRunStatsFeed(RunStatsBuilder* builder, int outcome, uint32_t frames) {
    if (!Heard.listening) return;
    SoundHooks.play = Heard.passOn;
    Heard = {false, nullptr, 0, 0, 0, 0};
    FinishRunStats(builder, outcome, frames);
}
