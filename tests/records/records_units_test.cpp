// The records server's pure parts: names and keys, boards and their periods, rate limits, the
// page's escaping, the site's paths, the command line and the verifier's output.
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "boards.h"
#include "options.h"
#include "pages.h"
#include "players.h"
#include "rate_limit.h"
#include "records_test_support.h"
#include "site_files.h"
#include "submissions.h"
#include "verifier.h"

// The table sits on both edges of the length rule: 3 and 16 characters pass, 2 and 17 do not. The
// other refusals are characters that would matter in HTML, SQL, paths or lines, and a letter
// outside ASCII, which is two bytes in UTF-8.
TEST(PlayerNames, OnlyShortPlainNamesAreValid) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"ada", true},          {"A-b_9", true},         {"sixteen_letters_", true}, {"ab", false},
        {"seventeen_letters", false}, {"", false},       {"a b", false},             {"ad<a", false},
        {"x'; DROP TABLE runs;--", false}, {"caf\xc3\xa9", false}, {"../..", false}, {"a\nb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidPlayerName(c.name), c.valid) << c.name;
}

// Storage looks players up by this key, so two spellings with different keys would become two
// players.
TEST(PlayerNames, CaseDoesNotMakeAnotherName) { EXPECT_EQ(PlayerNameKey("AdA_1"), PlayerNameKey("ada_1")); }

// The server side holds only the SHA-256 of a key, so a match means hashing the offered key and
// comparing. Two new keys must differ, or one player's key would open another's name.
TEST(PlayerKeys, AKeyMatchesOnlyItsOwnHash) {
    std::string key = NewPlayerKey(), other = NewPlayerKey();
    ASSERT_EQ(key.size(), 64u);
    EXPECT_NE(key, other);
    std::string hash = Sha256Hex(key.data(), key.size());
    EXPECT_TRUE(PlayerKeyMatches(key, hash));
    EXPECT_FALSE(PlayerKeyMatches(other, hash));
    EXPECT_FALSE(PlayerKeyMatches("", hash));
    // Key and hash are both 64 characters long, so length cannot tell them apart. This fails if
    // the offered text is ever compared with the hash directly.
    EXPECT_FALSE(PlayerKeyMatches(hash, hash));  // the stored hash is not itself a key
}

// The well-known test value for "abc". Player key hashes and the identity of stored files rest on
// this function, so a different result would match nothing stored before.
TEST(PlayerKeys, Sha256IsTheStandardOne) {
    EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Another scheme, or the word without a key after it, gives an empty string, which
// PlayerKeyMatches refuses in the test above.
TEST(PlayerKeys, OnlyBearerHeadersCarryAKey) {
    EXPECT_EQ(BearerKey("Bearer abc"), "abc");
    EXPECT_EQ(BearerKey("Basic abc"), "");
    EXPECT_EQ(BearerKey("bearer"), "");
}

TEST(Boards, PeriodsAreUtcMonthsAndDays) {
    long long ms = 1797120000000LL;  // 2026-12-13 00:00:00 UTC
    EXPECT_EQ(BoardPeriod(BoardAll, ms), "all");
    EXPECT_EQ(BoardPeriod(BoardMonth, ms), "2026-12");
    // One millisecond before midnight UTC is still the 12th. A period taken from local time would
    // fail here or on the lines around it on machines away from UTC.
    EXPECT_EQ(BoardPeriod(BoardDay, ms - 1), "2026-12-12");
    EXPECT_EQ(BoardPeriod(BoardDaily, ms), "2026-12-13");
    EXPECT_EQ(FindBoard("month"), BoardMonth);
    // An unknown board is -1, so callers must check the result before using it as a board.
    EXPECT_EQ(FindBoard("week"), -1);
}

TEST(Boards, PeriodTextsMustHaveTheBoardsShape) {
    EXPECT_TRUE(ValidBoardPeriod(BoardMonth, "2026-12"));
    EXPECT_FALSE(ValidBoardPeriod(BoardMonth, "2026-12-01"));
    EXPECT_TRUE(ValidBoardPeriod(BoardDay, "2026-12-01"));
    // This has the right length and dashes but a quote where the last digit belongs, so checking
    // the length alone would let it through.
    EXPECT_FALSE(ValidBoardPeriod(BoardDay, "2026-12-0'"));
    EXPECT_FALSE(ValidBoardPeriod(BoardAll, "2026"));
}

TEST(Boards, ADailyRunCountsWithinItsDayAndTheHourAfter) {
    long long midnightMs = 1797120000000LL;  // 2026-12-13 00:00 UTC
    // A daily seed is the date written as a number, 20261213 for 2026-12-13. The day has 86400000
    // ms, so its last moment is 86399999 after midnight. The extra hour ends before 3600000: one
    // millisecond less still counts for yesterday, and exactly 3600000 gives the empty string,
    // meaning no daily board.
    const struct {
        unsigned seed;
        long long acceptedMs;
        const char* day;
    } cases[] = {
        {20261213, midnightMs, "2026-12-13"},                       // the day's first moment
        {20261213, midnightMs + 86399999, "2026-12-13"},            // its last
        {20261212, midnightMs + 3599999, "2026-12-12"},             // yesterday's, within the grace
        {20261212, midnightMs + 3600000, ""},                       // yesterday's, after it
        {20261214, midnightMs, ""},                                 // tomorrow's
        {12345, midnightMs, ""},                                    // a calendar-time seed
    };
    // The time of acceptance decides, and the day returned is the seed's own, so a run accepted at
    // 00:59 on the 13th can still belong to the 12th.
    for (const auto& c : cases) EXPECT_EQ(DailyDayFor(c.seed, c.acceptedMs), c.day) << c.seed << " " << c.acceptedMs;
}

// The time is passed in as seconds, so the test needs no sleeping. The result is 0 when a token
// was taken, or else the seconds to wait.
TEST(RateLimits, ABurstThenTheSteadyRate) {
    RateLimiter limiter;
    SetRateLimit(&limiter, 60, 3);  // one a second, three at once
    EXPECT_EQ(TakeRateToken(&limiter, "a", 100), 0);
    EXPECT_EQ(TakeRateToken(&limiter, "a", 100), 0);
    EXPECT_EQ(TakeRateToken(&limiter, "a", 100), 0);
    EXPECT_EQ(TakeRateToken(&limiter, "a", 100), 1);  // wait one second
    EXPECT_EQ(TakeRateToken(&limiter, "b", 100), 0);  // another key has its own bucket
    // One second brings back one token and not the whole burst of three, so this call takes it and
    // the next must wait again.
    EXPECT_EQ(TakeRateToken(&limiter, "a", 101), 0);
    EXPECT_EQ(TakeRateToken(&limiter, "a", 101), 1);
}

TEST(Pages, EveryPlayerTextIsEscaped) {
    EXPECT_EQ(HtmlEscape("<b a=\"x\" c='y'>&"), "&lt;b a=&quot;x&quot; c=&#39;y&#39;&gt;&amp;");
    // The name could never pass ValidPlayerName; the page must escape it all the same and not lean
    // on that check. The 302000 ms are 302 seconds, shown as 5:02.000, and the last field, 7, is
    // the run number that the watch and race links carry.
    BoardPageView view = {BoardAll, "all", {{1, "<script>x</script>", 302000, 1000, 0, 7}}, 1, false};
    std::string html = BoardPageHtml(view);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(html.find("href=\"/play/#watch=7\""), std::string::npos);
    EXPECT_NE(html.find("href=\"/play/#race=7\""), std::string::npos);
    EXPECT_NE(html.find("5:02.000"), std::string::npos);
}

// The links depend on the page number and the flag for more rows, not on the rows, which are empty
// here. Page 1 with more links on to page 2; page 3 without more links only back to page 2.
TEST(Pages, PagingLinksOnlyWhereThereIsMore) {
    BoardPageView first = {BoardDay, "2026-12-16", {}, 1, true};
    std::string html = BoardPageHtml(first);
    EXPECT_NE(html.find("page=2\">Next"), std::string::npos);
    EXPECT_EQ(html.find("Previous"), std::string::npos);
    BoardPageView last = {BoardDay, "2026-12-16", {}, 3, false};
    html = BoardPageHtml(last);
    EXPECT_NE(html.find("page=2\">Previous"), std::string::npos);
    EXPECT_EQ(html.find("Next"), std::string::npos);
}

TEST(SiteFiles, OnlyFilesInsideTheSiteAreServed) {
    std::string site = NewTempDir("site"), outside = NewTempDir("outside");
    ASSERT_TRUE(WriteBytes(site + "/index.html", "page"));
    ASSERT_EQ(system(("mkdir -p " + site + "/sub && echo js > " + site + "/sub/a.js").c_str()), 0);
    ASSERT_TRUE(WriteBytes(outside + "/secret.txt", "secret"));
    // Both links have plain names inside the site but lead out of it. Looking at the request's
    // text cannot catch them; the place the path really leads to has to be checked.
    ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (site + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (site + "/linkdir").c_str()), 0);
    const struct {
        const char* path;
        const char* served;  // null: refused
    } cases[] = {
        {"", "/index.html"},        {"sub/a.js", "/sub/a.js"}, {"sub/", nullptr},
        {"../outside/secret.txt", nullptr}, {"sub/../index.html", nullptr}, {"./index.html", nullptr},
        {"link.txt", nullptr},      {"linkdir/secret.txt", nullptr}, {"missing.js", nullptr},
        {"sub//a.js", nullptr},     {"sub\\a.js", nullptr},
    };
    for (const auto& c : cases) {
        std::string file;
        bool served = ResolveSiteFile(site, c.path, &file);
        EXPECT_EQ(served, c.served != nullptr) << c.path;
        if (served && c.served) {
            // Only the end is compared, so the test does not depend on how the site folder's own
            // path is written.
            EXPECT_EQ(file.substr(file.size() - strlen(c.served)), c.served) << c.path;
        }
    }
    EXPECT_STREQ(SiteContentType("a/b.wasm"), "application/wasm");
    EXPECT_STREQ(SiteContentType("index.html"), "text/html; charset=utf-8");
}

TEST(Options, TheCommandLineIsReadOrRefusedWithAReason) {
    // The refusals cover a missing host, a port above 65535, a worker count of zero or in words,
    // an option without its value, an unknown option and a stray word. A lease of 5 is the
    // smallest taken.
    const struct {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--listen", "0.0.0.0:9000", "--db", "postgresql://x/y", "--workers", "3"}, true},
        {{"--listen", "9000"}, false},
        {{"--listen", "host:70000"}, false},
        {{"--workers", "0"}, false},
        {{"--workers", "two"}, false},
        {{"--workers"}, false},
        {{"--frobnicate", "1"}, false},
        {{"stray"}, false},
        {{"--lease", "5"}, true},
        {{"--lease", "4"}, false},  // could run out between two renewals delayed by a busy machine
        {{"--lease", "0"}, false},
    };
    for (const auto& c : cases) {
        // The program's name goes first, as in main, so the parser must start at the second entry.
        std::vector<char*> argv = {(char*)"quorb-records"};
        for (const char* arg : c.args) argv.push_back((char*)arg);
        RecordsOptions options;
        std::string why;
        EXPECT_EQ(ParseRecordsOptions((int)argv.size(), argv.data(), &options, &why), c.ok) << why;
        if (!c.ok) {
            // A refusal must come with a reason, since that text is what tells the user what to
            // change.
            EXPECT_FALSE(why.empty());
        }
    }
    char* argv[] = {(char*)"quorb-records", (char*)"--listen", (char*)"0.0.0.0:9000"};
    RecordsOptions options;
    std::string why;
    ASSERT_TRUE(ParseRecordsOptions(3, argv, &options, &why));
    EXPECT_EQ(options.listenHost, "0.0.0.0");
    EXPECT_EQ(options.listenPort, 9000);
    // No --db was given, so this checks the default.
    EXPECT_EQ(options.db, "sqlite:records.db");
    // Renewed while verifying, the lease can be short enough that a dead server's run is taken
    // again within a minute.
    EXPECT_LE(options.leaseSeconds, 30);
}

TEST(VerifierOutput, OnlyAWellFormedVerdictIsTaken) {
    VerifierResult result = {};
    // A line for people may come before the JSON, and the values are read from the JSON. The same
    // text without it is refused below.
    EXPECT_TRUE(ParseVerifierOutput("valid: won\n{\"state\":\"valid\",\"verdict\":\"valid: won\",\"outcome\":1,"
                                    "\"time_ms\":302000,\"kills\":1000,\"frames\":18876}\n",
                                    &result));
    EXPECT_EQ(result.state, "valid");
    EXPECT_EQ(result.timeMs, 302000);
    EXPECT_FALSE(ParseVerifierOutput("valid: won\n", &result));
    // The time is a string here, not a number. Taking it would mean guessing at a value that ranks
    // the run.
    EXPECT_FALSE(ParseVerifierOutput("{\"state\":\"valid\",\"outcome\":1,\"time_ms\":\"1\",\"kills\":0,\"frames\":1}", &result));
    // An invalid run has no result to report, so the state and the verdict are enough.
    EXPECT_TRUE(ParseVerifierOutput("{\"state\":\"invalid\",\"verdict\":\"invalid: no\"}", &result));
    EXPECT_EQ(result.verdict, "invalid: no");
    EXPECT_FALSE(ParseVerifierOutput("{\"state\":\"great\"}\n", &result));
    // Output cut short, as from a verifier that died while writing, must not pass for a verdict
    // even though its state can be read.
    EXPECT_FALSE(ParseVerifierOutput("{\"state\":\"valid\"", &result));
    EXPECT_FALSE(ParseVerifierOutput("", &result));
}

// A replay of one frame with the given format and seeding, as far as its header is read.
static std::string SeededReplay(int version, uint32_t seed, uint64_t draws) {
    ReplayHeader h = {};
    h.formatVersion = (uint16_t)version;
    memcpy(h.gameVersion, "1.0", 4);
    h.random.front = 3;
    h.seed = seed;
    h.randomDraws = draws;
    // These counts must agree with the size below: one frame byte and one hash of 8 bytes between
    // the header and the result.
    h.frameCount = h.frameBytes = h.hashCount = 1;
    // The header's size differs between format versions, so the offsets of what follows are worked
    // out from it.
    size_t headerBytes = ReplayHeaderBytesFor(version);
    std::string bytes(headerBytes + 1 + 8 + ReplayResultBytes, '\0');
    WriteReplayHeader(h, (uint8_t*)&bytes[0]);
    WriteReplayResult(ReplayResult{}, (uint8_t*)&bytes[headerBytes + 1 + 8]);
    return bytes;
}

// The seed alone is not enough: a later game of the same start has the same seed but begins after
// earlier games used up random numbers. Only a draw count of 0 shows that the game began right at
// the seeding.
TEST(Submissions, OnlyTheFirstGameAfterSeedingCanBeADailyRun) {
    const struct {
        const char* what;
        std::string bytes;
        bool candidate;
    } cases[] = {
        {"the first game of a daily start", SeededReplay(2, 20261216, 0), true},
        {"a later game of the same start", SeededReplay(2, 20261216, 9502), false},
        {"a file that records no seeding", SeededReplay(1, 20261216, 0), false},
    };
    for (const auto& c : cases) {
        unsigned seed = 0;
        EXPECT_EQ(DailyCandidateSeed((const uint8_t*)c.bytes.data(), c.bytes.size(), &seed), c.candidate) << c.what;
        // The seed is checked only for a candidate; for the others the test expects nothing of it.
        if (c.candidate) {
            EXPECT_EQ(seed, 20261216u) << c.what;
        }
    }
}
