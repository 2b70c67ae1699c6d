#include "medals.h"

// Rounded up to a whole second, in whole-number arithmetic so that every build agrees.
static int Share(int authorMs, int percent) {
    long long ms = ((long long)authorMs * percent + 99) / 100;
    long long seconds = (ms + 999) / 1000;
    return seconds * 1000 > 0x7fffffff ? 0x7fffffff : (int)(seconds * 1000);
}

MedalTimes MedalsFromAuthor(int authorMs) {
    return MedalTimes{authorMs, Share(authorMs, 110), Share(authorMs, 125), Share(authorMs, 150)};
}

// Set by the project from the shipped map's played wins: the author time a little under the
// bot's best, the rest for people learning the course.
MedalTimes ShippedMapMedals() { return MedalTimes{280000, 330000, 400000, 540000}; }

const char* MedalFor(const MedalTimes& medals, int timeMs) {
    if (timeMs <= 0) return nullptr;
    if (timeMs <= medals.authorMs) return "author";
    if (timeMs <= medals.goldMs) return "gold";
    if (timeMs <= medals.silverMs) return "silver";
    if (timeMs <= medals.bronzeMs) return "bronze";
    return nullptr;
}
