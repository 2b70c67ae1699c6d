// Medals: the author's time and the gold, silver and bronze times made from it by one rule, and
// the medal a run's time earns.
#pragma once

// A map's medal times, in milliseconds: a run at or under one earns it.
struct MedalTimes {
    int authorMs, goldMs, silverMs, bronzeMs;
};

// The rule for every published map: gold, silver and bronze at 110%, 125% and 150% of the
// author's time, each rounded up to the whole second.
MedalTimes MedalsFromAuthor(int authorMs);
// The shipped map's, chosen by hand.
MedalTimes ShippedMapMedals();
// "author", "gold", "silver" or "bronze" for a time; null when it earns none.
const char* MedalFor(const MedalTimes& medals, int timeMs);
