/*
 * Turns finished figures into one JSON object or into aligned text lines with a chart. Both
 * outputs are built by appending to a single string, so the helpers depend on the order of the
 * calls for their commas and columns. Fractions stay whole numbers of tenths until they are
 * printed, and the text form takes differences from the best run in those same units.
 */
#include "replay/run_stats_text.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/run_timer.h"
#include "replay/format.h"
#include "replay/run_stats.h"

// `format` must take exactly one long long; text beyond 63 characters is cut off.
static void Add(std::string* out, const char* format, long long a) {
    char text[64];
    snprintf(text, sizeof text, format, a);
    *out += text;
}

// Tenths as a decimal number: 123 -> "12.3".
static std::string Tenths(long long tenths) {
    // The sign is printed separately because -4 / 10 is 0 and would lose it: -4 gives "-0.4".
    char text[32];
    snprintf(text, sizeof text, "%s%lld.%lld", tenths < 0 ? "-" : "", std::llabs(tenths) / 10, std::llabs(tenths) % 10);
    return text;
}

// Only the plus has to be added, as a negative number brings its own minus; zero gets no sign.
std::string SignedFigure(long long difference, bool tenths) {
    std::string text = tenths ? Tenths(difference) : std::to_string(difference);
    return difference > 0 ? "+" + text : text;
}

// One figure of every second as a JSON list; `pick` reads it from a moment.
template <class Pick>
static void AddSeries(std::string* out, const char* name, const RunStats& s, Pick pick) {
    *out += std::string(",\"") + name + "\":[";
    // What `pick` returns is appended unquoted, so it must be a valid JSON number. The list opens
    // with a comma and therefore needs a member before it.
    for (int k = 0; k < s.secondCount; k++) {
        if (k) *out += ',';
        *out += pick(s.seconds[k]);
    }
    *out += ']';
}

static std::string Number(long long value) { return std::to_string(value); }

// Starts without a comma, unlike the parts after it, because RunStatsJson has just written one.
// Accuracy is given in percent: 666 permille prints as 66.6.
static void AddTotals(std::string* out, const RunStats& s) {
    const RunMoment& e = s.end;
    *out += "\"totals\":{\"kills\":" + Number(e.kills) + ",\"standing\":" + Number(StandingAt(s, e)) +
            ",\"shots\":" + Number(e.shots) + ",\"hits\":" + Number(e.hits) +
            ",\"accuracy\":" + Tenths(AccuracyPermille(e)) + ",\"health\":" + Number(e.health) +
            ",\"damage\":" + Tenths(e.damageTenths) + ",\"distance\":" + Number(e.distance) +
            ",\"walls\":" + Number(e.walls) + "}";
}

static void AddSplitsAndPlaces(std::string* out, const RunStats& s) {
    *out += ",\"splits_ms\":[";
    for (int k = 0; k < s.splitCount; k++) *out += (k ? "," : "") + Number(s.splitMs[k]);
    *out += "],\"longest_without_kill\":{\"from_ms\":" + Number(s.quietFromMs) + ",\"to_ms\":" + Number(s.quietToMs) +
            "},\"hurt_most\":[";
    for (int k = 0; k < s.hurtCount; k++)
        *out += std::string(k ? "," : "") + "{\"x\":" + Number(s.hurt[k].x) + ",\"y\":" + Number(s.hurt[k].y) +
                ",\"damage\":" + Tenths(s.hurt[k].damageTenths) + "}";
    *out += "]";
}

std::string RunStatsJson(const RunStats& s) {
    std::string out = "{\"time_ms\":" + Number(s.runTimeMs) + ",\"outcome\":\"" + ReplayOutcomeName(s.outcome) +
                      "\",\"frames\":" + Number(s.frames) + ",\"zombies\":" + Number(s.zombiesAtStart) + ",";
    AddTotals(&out, s);
    AddSplitsAndPlaces(&out, s);
    // The count comes first so that each series can open with its comma; the two braces at the end
    // close this object and the outer one.
    out += ",\"seconds\":{\"count\":" + Number(s.secondCount);
    AddSeries(&out, "kills", s, [](const RunMoment& m) { return Number(m.kills); });
    // Captures the figures because the number standing also depends on the zombies at the start.
    AddSeries(&out, "standing", s, [&s](const RunMoment& m) { return Number(StandingAt(s, m)); });
    AddSeries(&out, "shots", s, [](const RunMoment& m) { return Number(m.shots); });
    AddSeries(&out, "hits", s, [](const RunMoment& m) { return Number(m.hits); });
    AddSeries(&out, "accuracy", s, [](const RunMoment& m) { return Tenths(AccuracyPermille(m)); });
    AddSeries(&out, "health", s, [](const RunMoment& m) { return Number(m.health); });
    AddSeries(&out, "damage", s, [](const RunMoment& m) { return Tenths(m.damageTenths); });
    AddSeries(&out, "distance", s, [](const RunMoment& m) { return Number(m.distance); });
    AddSeries(&out, "walls", s, [](const RunMoment& m) { return Number(m.walls); });
    return out + "}}";
}

// "  kills        1000   -12" : the figure, then its difference from the best when there is one.
static void AddLine(std::string* out, const char* name, const std::string& value, const RunStats* best,
                    long long difference, bool tenths) {
    char text[128];
    // Pads the name to 22 and the value to 14 characters; a longer one is printed whole and pushes
    // the rest of its line to the right.
    snprintf(text, sizeof text, "%-22s %14s", name, value.c_str());
    *out += text;
    if (best) *out += "   " + SignedFigure(difference, tenths);
    *out += '\n';
}

static void AddSplitLines(std::string* out, const RunStats& s, const RunStats* best) {
    for (int k = 0; k < s.splitCount; k++) {
        char name[32];
        snprintf(name, sizeof name, "split %d kills", (k + 1) * RunStatsSplitKills);
        // Splits the best run never reached are printed without a difference.
        bool compared = best && k < best->splitCount;
        // Milliseconds / 100 are tenths of a second, cut towards zero: 1250 ms slower shows as
        // "+1.2", and less than 100 ms either way as "0.0".
        AddLine(out, name, FormatRunTime(s.splitMs[k]), compared ? best : nullptr,
                compared ? (s.splitMs[k] - best->splitMs[k]) / 100 : 0, true);
    }
}

// Kills against time: each column a stretch of the run, filled up to the kills at its end.
static void AddKillChart(std::string* out, const RunStats& s, int width, int height) {
    // Width and height are divisors below and seconds[0] is read, so none may be missing; with no
    // zombies every cell would count as filled.
    if (s.secondCount == 0 || s.zombiesAtStart <= 0 || width < 1 || height < 1) return;
    // Rounded up: 1000 zombies over 12 rows are announced as 84 a row.
    Add(out, "\nkills against time (each row %lld kills", (s.zombiesAtStart + height - 1) / height);
    Add(out, ", each column %lld ms)\n", (s.runTimeMs + width - 1) / width);
    // Text runs downwards, so the highest row is written first.
    for (int row = height; row >= 1; row--) {
        *out += '|';
        // A cell is filled once the kills reach the middle of its row: with 1000 zombies and 10
        // rows, the lowest row needs 50 kills and the top one 950.
        for (int col = 0; col < width; col++) {
            // Picks the last second within the column: 120 seconds over 60 columns give index 1
            // for the first and 119 for the last. With fewer seconds than columns the first ones
            // come out as -1 and show second 1 instead.
            int at = (int)((long long)(col + 1) * s.secondCount / width) - 1;
            const RunMoment& m = at < 0 ? s.seconds[0] : s.seconds[at];
            *out += (long long)m.kills * height >= (long long)row * s.zombiesAtStart - s.zombiesAtStart / 2 ? '#' : ' ';
        }
        *out += '\n';
    }
    *out += '+' + std::string((size_t)width, '-') + '\n';
}

std::string RunStatsText(const RunStats& s, const RunStats* best, int width, int height) {
    const RunMoment& e = s.end;
    // Null exactly when `best` is, so each difference below is computed only when there is a run
    // to compare with.
    const RunMoment* b = best ? &best->end : nullptr;
    std::string out;
    AddLine(&out, "outcome", ReplayOutcomeName(s.outcome), nullptr, 0, false);
    AddLine(&out, "time", FormatRunTime(s.runTimeMs), best, best ? (s.runTimeMs - best->runTimeMs) / 100 : 0, true);
    AddLine(&out, "kills", Number(e.kills), best, b ? e.kills - b->kills : 0, false);
    AddLine(&out, "zombies standing", Number(StandingAt(s, e)), best, b ? StandingAt(s, e) - StandingAt(*best, *b) : 0, false);
    AddLine(&out, "shots fired", Number(e.shots), best, b ? e.shots - b->shots : 0, false);
    AddLine(&out, "hits", Number(e.hits), best, b ? e.hits - b->hits : 0, false);
    // Permille are tenths of a percent, so 650 against 666 prints as "-1.6" percentage points.
    AddLine(&out, "accuracy %", Tenths(AccuracyPermille(e)), best, b ? AccuracyPermille(e) - AccuracyPermille(*b) : 0, true);
    AddLine(&out, "health", Number(e.health), best, b ? e.health - b->health : 0, false);
    AddLine(&out, "damage taken", Tenths(e.damageTenths), best, b ? e.damageTenths - b->damageTenths : 0, true);
    AddLine(&out, "distance walked", Number(e.distance), best, b ? e.distance - b->distance : 0, false);
    AddLine(&out, "walls carved", Number(e.walls), best, b ? e.walls - b->walls : 0, false);
    // Passing null for the best leaves the difference column out, as for the outcome.
    AddLine(&out, "longest without a kill", FormatRunTime(s.quietToMs - s.quietFromMs), nullptr, 0, false);
    out += "                       from " + FormatRunTime(s.quietFromMs) + " to " + FormatRunTime(s.quietToMs) + "\n";
    for (int k = 0; k < s.hurtCount; k++) {
        char text[128];
        snprintf(text, sizeof text, "hurt most %d            %s damage at %d, %d\n", k + 1,
                 Tenths(s.hurt[k].damageTenths).c_str(), s.hurt[k].x, s.hurt[k].y);
        out += text;
    }
    AddSplitLines(&out, s, best);
    AddKillChart(&out, s, width, height);
    return out;
}
