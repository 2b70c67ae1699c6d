// Taking a run's figures from the game as a replay plays back: the weapon's and the zombies'
// events heard through the sound hook (and passed on to any sound installed), the player read
// after each update. It only reads: nothing the game computes changes.
#pragma once
#include <cstdint>

struct RunStatsBuilder;

// Starts the figures once the set-up frame has run (the zombies and the player stand ready) and
// listens to the game's events.
void StartRunStatsFeed(RunStatsBuilder* builder);
// Adds the frame just run, when its game update ran.
void FeedRunStats(RunStatsBuilder* builder);
// Ends the figures at the run's outcome and stops listening; harmless when not started.
void StopRunStatsFeed(RunStatsBuilder* builder, int outcome, uint32_t frames);
