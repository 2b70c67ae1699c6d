/*
 * Builds a run's figures from one facts record per game update, then packs them into bytes and
 * reads them back. One builder goes through start, updates and finish in that order: each update
 * is measured against what the previous one left in it, and only the finish closes the last
 * stretch without a kill and picks the hurt places. The bytes carry no field tags, so encoder and
 * decoder must visit the fields in exactly the same order. While decoding, one reader passes
 * through all the steps and keeps the first error it meets.
 */
#include "replay/run_stats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "replay/format.h"

static const uint8_t Magic[4] = {'Q', 'R', 'S', 1};

// ---- Gathering

void StartRunStats(RunStatsBuilder* builder, int zombies, float health, float x, float y) {
    // Zero is also the start value of lastKillMs and of the quiet stretch, so the first stretch is
    // measured from run time 0.
    memset(builder, 0, sizeof *builder);
    builder->stats.zombiesAtStart = zombies;
    builder->health = health, builder->x = x, builder->y = y;
    builder->stats.end.health = (int32_t)std::lround(health);
}

// The damage so far in whole tenths: summed as a double, so that the order of the adds is all
// that decides it.
static int32_t Tenths(double value) { return (int32_t)std::floor(value * 10 + 0.5); }

// Places outside the grid count towards its edge squares, so the indices stay within 0 to 39: x =
// 1130 falls in column 4, x = 10400 in column 39.
static void AddHurt(RunStatsBuilder* builder, float damage, float x, float y) {
    int cx = (int)std::floor(x / RunStatsAreaPixels), cy = (int)std::floor(y / RunStatsAreaPixels);
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    if (cx >= RunStatsAreaColumns) cx = RunStatsAreaColumns - 1;
    if (cy >= RunStatsAreaColumns) cy = RunStatsAreaColumns - 1;
    builder->areaDamage[cx][cy] += damage;
}

static void NoteKills(RunStatsBuilder* builder, const RunFrameFacts& facts) {
    RunStats& s = builder->stats;
    if (facts.kills <= 0) return;
    // Strictly longer, so of two equal stretches the earlier stays. Kills at 2000, 9000 and 12000
    // ms leave 2000 to 9000 as the longest.
    if (facts.runTimeMs - builder->lastKillMs > s.quietToMs - s.quietFromMs)
        s.quietFromMs = builder->lastKillMs, s.quietToMs = facts.runTimeMs;
    builder->lastKillMs = facts.runTimeMs;
    s.end.kills += facts.kills;
    // One update can pass several hundreds: going from 98 to 205 kills stores two splits with the
    // same time.
    while (s.splitCount < RunStatsMaxSplits && s.end.kills >= (s.splitCount + 1) * RunStatsSplitKills)
        s.splitMs[s.splitCount++] = facts.runTimeMs;
}

void AddRunFrame(RunStatsBuilder* builder, const RunFrameFacts& facts) {
    RunStats& s = builder->stats;
    NoteKills(builder, facts);
    s.end.shots += facts.shots, s.end.hits += facts.hits, s.end.walls += facts.walls;
    // Measured before the builder takes over the new health below. A gain in health adds nothing
    // to the damage but becomes the base for the next loss.
    float lost = builder->health - facts.health;
    if (lost > 0) {
        builder->damage += lost;
        AddHurt(builder, lost, facts.x, facts.y);
    }
    float dx = facts.x - builder->x, dy = facts.y - builder->y;
    builder->distance += std::sqrt((double)dx * dx + (double)dy * dy);
    builder->health = facts.health, builder->x = facts.x, builder->y = facts.y;
    s.end.health = (int32_t)std::lround(facts.health);
    // Rounded afresh from the running double each time; adding up rounded tenths would lose the
    // small losses of single updates.
    s.end.damageTenths = Tenths(builder->damage);
    s.end.distance = (int32_t)builder->distance;
    s.runTimeMs = facts.runTimeMs;
    // Comes after the totals, so a second includes the update that reached it. A step from 1900 to
    // 3100 ms fills seconds 2 and 3 with the same figures. The decoder insists on this count.
    while (s.secondCount < RunStatsMaxSeconds && (s.secondCount + 1) * 1000 <= facts.runTimeMs)
        s.seconds[s.secondCount++] = s.end;
}

// The worst squares, worst first; of two alike the one first in the map's order.
static void PickHurtPlaces(RunStatsBuilder* builder) {
    RunStats& s = builder->stats;
    bool taken[RunStatsAreaColumns][RunStatsAreaColumns] = {};
    for (s.hurtCount = 0; s.hurtCount < RunStatsHurtPlaces; s.hurtCount++) {
        int bx = -1, by = -1;
        for (int cx = 0; cx < RunStatsAreaColumns; cx++)
            for (int cy = 0; cy < RunStatsAreaColumns; cy++)
                if (!taken[cx][cy] && builder->areaDamage[cx][cy] > 0 &&
                    (bx < 0 || builder->areaDamage[cx][cy] > builder->areaDamage[bx][by]))
                    bx = cx, by = cy;
        // No damaged square is left, so hurtCount stays at the number found, 0 for an unhurt
        // player.
        if (bx < 0) break;
        taken[bx][by] = true;
        // Damage below 0.05 rounds to 0 tenths but is kept as 1, so a listed place always shows
        // some. Column 4 gives the centre x = 1125.
        int32_t tenths = Tenths(builder->areaDamage[bx][by]);
        s.hurt[s.hurtCount] = {bx * RunStatsAreaPixels + RunStatsAreaPixels / 2,
                               by * RunStatsAreaPixels + RunStatsAreaPixels / 2, tenths > 0 ? tenths : 1};
    }
}

// Relies on the run time left by the last AddRunFrame, so no update may follow it.
void FinishRunStats(RunStatsBuilder* builder, int outcome, uint32_t frames) {
    RunStats& s = builder->stats;
    s.outcome = (uint8_t)outcome;
    s.frames = frames;
    // The stretch since the last kill counts too: it is where a lost run ends.
    if (s.runTimeMs - builder->lastKillMs > s.quietToMs - s.quietFromMs)
        s.quietFromMs = builder->lastKillMs, s.quietToMs = s.runTimeMs;
    PickHurtPlaces(builder);
}

// Rounded down: 2 hits in 3 shots give 666. The product is formed in 64 bits because hits * 1000
// would overflow an int from 2147484 hits on.
int AccuracyPermille(const RunMoment& moment) {
    return moment.shots > 0 ? (int)((long long)moment.hits * 1000 / moment.shots) : 0;
}

int StandingAt(const RunStats& stats, const RunMoment& moment) { return stats.zombiesAtStart - moment.kills; }

// ---- The bytes: every number a little-endian base-128 varint, the seconds as differences

static void PutUnsigned(std::vector<uint8_t>* out, uint32_t value) {
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
    // Zero still takes one byte.
    while (value >= 0x80) {
        out->push_back((uint8_t)(value | 0x80));
        value >>= 7;
    }
    out->push_back((uint8_t)value);
}

// Folds the sign into the lowest bit (0, -1, 1, -2 become 0, 1, 2, 3), so a small loss of health
// takes one byte where a plain cast would take five.
static void PutSigned(std::vector<uint8_t>* out, int32_t value) {
    PutUnsigned(out, ((uint32_t)value << 1) ^ (uint32_t)(value >> 31));
}

// Only health may fall between two moments. A negative step in any other field would be written as
// a huge number, which the reader refuses.
static void PutMoment(std::vector<uint8_t>* out, const RunMoment& m, const RunMoment& before) {
    PutUnsigned(out, (uint32_t)(m.kills - before.kills));
    PutUnsigned(out, (uint32_t)(m.shots - before.shots));
    PutUnsigned(out, (uint32_t)(m.hits - before.hits));
    PutUnsigned(out, (uint32_t)(m.walls - before.walls));
    PutSigned(out, m.health - before.health);
    PutUnsigned(out, (uint32_t)(m.damageTenths - before.damageTenths));
    PutUnsigned(out, (uint32_t)(m.distance - before.distance));
}

void EncodeRunStats(const RunStats& s, std::vector<uint8_t>* out) {
    out->assign(Magic, Magic + sizeof Magic);
    PutUnsigned(out, (uint32_t)s.runTimeMs);
    PutUnsigned(out, s.outcome);
    PutUnsigned(out, s.frames);
    PutUnsigned(out, (uint32_t)s.zombiesAtStart);
    PutUnsigned(out, (uint32_t)s.splitCount);
    // Splits at 61000 and 118000 ms are written as 61000 and 57000.
    for (int k = 0; k < s.splitCount; k++) PutUnsigned(out, (uint32_t)(s.splitMs[k] - (k ? s.splitMs[k - 1] : 0)));
    PutUnsigned(out, (uint32_t)s.quietFromMs);
    PutUnsigned(out, (uint32_t)(s.quietToMs - s.quietFromMs));
    PutUnsigned(out, (uint32_t)s.hurtCount);
    for (int k = 0; k < s.hurtCount; k++) {
        PutSigned(out, s.hurt[k].x), PutSigned(out, s.hurt[k].y);
        PutUnsigned(out, (uint32_t)s.hurt[k].damageTenths);
    }
    PutUnsigned(out, (uint32_t)s.secondCount);
    // TakeSeconds must start from the same values, or every decoded health would be shifted.
    RunMoment before = {0, 0, 0, 0, 100, 0, 0};
    for (int k = 0; k < s.secondCount; k++) {
        PutMoment(out, s.seconds[k], before);
        before = s.seconds[k];
    }
    // The end is a step from the last stored second, or from the start values in a run shorter
    // than a second.
    PutMoment(out, s.end, before);
}

// Reads the bytes in order; once anything is wrong, every later read gives 0 and `bad` stays.
struct StatsReader {
    const uint8_t* bytes;
    size_t size, at;
    const char* bad;
};

// Takes at most five bytes and accepts results up to 0x7fffffff, so callers never get a negative
// count.
static int32_t TakeUnsigned(StatsReader* r) {
    uint32_t value = 0;
    for (int shift = 0; shift < 35 && !r->bad; shift += 7) {
        if (r->at >= r->size) {
            r->bad = "it ends too soon";
            return 0;
        }
        uint8_t b = r->bytes[r->at++];
        value |= (uint32_t)(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            if (value > 0x7fffffff) break;
            return (int32_t)value;
        }
    }
    if (!r->bad) r->bad = "a number is out of range";
    return 0;
}

static int32_t TakeSigned(StatsReader* r) {
    // Undoes PutSigned: 5 gives 2 ^ -1 = -3.
    uint32_t z = (uint32_t)TakeUnsigned(r);
    return (int32_t)(z >> 1) ^ -(int32_t)(z & 1);
}

// A counter that only grows: the difference added, refused past int's range.
static int32_t Grow(StatsReader* r, int32_t before) {
    int32_t step = TakeUnsigned(r);
    if ((long long)before + step > 0x7fffffff) {
        if (!r->bad) r->bad = "a number is out of range";
        return before;
    }
    return before + step;
}

// The first reason stays, since later checks may fail merely because of the zeros read after it.
static void Check(StatsReader* r, bool holds, const char* what) {
    if (!holds && !r->bad) r->bad = what;
}

static RunMoment TakeMoment(StatsReader* r, const RunMoment& before) {
    RunMoment m;
    m.kills = Grow(r, before.kills);
    m.shots = Grow(r, before.shots);
    m.hits = Grow(r, before.hits);
    m.walls = Grow(r, before.walls);
    // Cannot overflow: the health before is within 0 to 100, or the reader is already bad and the
    // step is 0.
    m.health = before.health + TakeSigned(r);
    m.damageTenths = Grow(r, before.damageTenths);
    m.distance = Grow(r, before.distance);
    Check(r, m.health >= 0 && m.health <= 100, "a health is not between 0 and 100");
    Check(r, (long long)m.hits + m.walls <= m.shots, "more hits and walls than shots");
    return m;
}

static void TakeSplitsAndStretch(StatsReader* r, RunStats* s) {
    s->splitCount = TakeUnsigned(r);
    Check(r, s->splitCount <= RunStatsMaxSplits, "too many splits");
    // The loop below does not look at `bad`, so a count too large for splitMs has to leave here.
    if (r->bad) return;
    for (int k = 0; k < s->splitCount; k++) s->splitMs[k] = Grow(r, k ? s->splitMs[k - 1] : 0);
    // Checking the last split covers them all, as Grow never lets one be smaller than the one
    // before.
    Check(r, s->splitCount == 0 || s->splitMs[s->splitCount - 1] <= s->runTimeMs, "a split after the run's end");
    s->quietFromMs = TakeUnsigned(r);
    s->quietToMs = Grow(r, s->quietFromMs);
    Check(r, s->quietToMs <= s->runTimeMs, "the stretch without a kill goes past the end");
}

static void TakeHurtPlaces(StatsReader* r, RunStats* s) {
    s->hurtCount = TakeUnsigned(r);
    Check(r, s->hurtCount <= RunStatsHurtPlaces, "too many places");
    // Testing `bad` here keeps a count that was just refused from indexing past the array.
    for (int k = 0; k < s->hurtCount && !r->bad; k++) {
        s->hurt[k].x = TakeSigned(r), s->hurt[k].y = TakeSigned(r);
        s->hurt[k].damageTenths = TakeUnsigned(r);
    }
}

static void TakeSeconds(StatsReader* r, RunStats* s) {
    s->secondCount = TakeUnsigned(r);
    // 75400 ms must come with 75 seconds, and anything from an hour up with 3600, which also keeps
    // the count within the array.
    int expected = s->runTimeMs / 1000 < RunStatsMaxSeconds ? s->runTimeMs / 1000 : RunStatsMaxSeconds;
    Check(r, s->secondCount == expected, "the seconds do not match the run time");
    RunMoment before = {0, 0, 0, 0, 100, 0, 0};
    for (int k = 0; k < s->secondCount && !r->bad; k++) before = s->seconds[k] = TakeMoment(r, before);
    s->end = TakeMoment(r, before);
    int splits = s->end.kills / RunStatsSplitKills;
    // 250 kills need exactly 2 splits; from 6400 kills on it stays at 64.
    Check(r, s->splitCount == (splits < RunStatsMaxSplits ? splits : RunStatsMaxSplits), "the splits do not match the kills");
    Check(r, s->end.kills <= s->zombiesAtStart, "more kills than zombies");
}

// After a failure the figures may be partly filled and must not be used; `why` is written only
// then.
bool DecodeRunStats(const uint8_t* bytes, size_t size, RunStats* s, char* why, size_t whySize) {
    memset(s, 0, sizeof *s);
    StatsReader r = {bytes, size, 0, nullptr};
    // The size is tested before memcmp reads the four bytes. A reader that starts out bad never
    // touches the input.
    if (size > RunStatsMaxBytes) r.bad = "larger than any run's figures";
    else if (size < sizeof Magic || memcmp(bytes, Magic, sizeof Magic) != 0) r.bad = "not a run's figures";
    else r.at = sizeof Magic;
    s->runTimeMs = TakeUnsigned(&r);
    int32_t outcome = TakeUnsigned(&r);
    Check(&r, outcome <= ReplayLeft, "an unknown outcome");
    s->outcome = (uint8_t)outcome;
    s->frames = (uint32_t)TakeUnsigned(&r);
    s->zombiesAtStart = TakeUnsigned(&r);
    TakeSplitsAndStretch(&r, s);
    TakeHurtPlaces(&r, s);
    if (!r.bad) TakeSeconds(&r, s);
    Check(&r, r.at == size, "bytes left over after the end");
    if (r.bad) snprintf(why, whySize, "unreadable figures: %s", r.bad);
    return !r.bad;
}
