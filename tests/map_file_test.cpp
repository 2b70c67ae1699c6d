// The map file: its rows as the game reads them, the words kept after them, the bytes refused
// before any map is made of them, and the identity that names what a map plays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "maps/map_file.h"
#include "maps/map_identity.h"
#include "test_support.h"
#include "world/tile_map.h"

namespace {

// 100 rows of grass with a few cells changed, each line ended by `end`.
std::string Rows(const char* end = "\n", int changedX = -1, int changedY = -1, char changed = 'A') {
    std::string text;
    for (int y = 0; y < 100; y++) {
        std::string row(100, 'A');
        // The marker column 7 * y % 100 differs from row to row, as 7 and 100 share no factor, so
        // swapped or shifted rows and columns show up. Row 1 has 'B' in column 7, row 43 has 'l'
        // in column 1.
        row[(7 * y) % 100] = (char)('A' + y % 44);
        // Comes after the marker so that the changed cell wins; the default row of -1 matches
        // none, which keeps -1 from being used as an index.
        if (y == changedY) row[changedX] = changed;
        // With a one-character `end` a row takes 101 bytes, the number by which the tests cut this
        // text.
        text += row + end;
    }
    return text;
}

MapFile Read(const std::string& bytes) {
    static MapFile map;
    char why[160] = "";
    EXPECT_TRUE(ReadMapBytes((const uint8_t*)bytes.data(), bytes.size(), &map, why, sizeof why)) << why;
    return map;
}

TEST(MapFileTest, RowsReadAsTheGameReadsThem) {
    EnterTempDir();
    // In the fourth case byte 5000 falls 51 characters into row 49, which the 150 added ones
    // stretch to 201; "BB" follows, and byte 5252 starts row 52. That makes 99 rows, so the last
    // is missing too.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"lines", Rows()},
        {"one line", Rows(" ")},
        {"tabs and blank lines", "\n\n\t" + Rows("\t\n\n")},
        {"short and long rows", Rows().substr(0, 5000) + std::string(150, 'c') + "\nBB\n" + Rows().substr(5252)},
        {"missing rows", Rows().substr(0, 101 * 60)},
        {"characters of no tile", Rows("\n", 4, 9, '#') + Rows("\n", 0, 0, '\x7f')},
    };
    for (const Case& c : cases) {
        WriteTextFile("Media/Game/map.dat", c.text);
        // ReadMap takes no path and reads Media/Game/map.dat under the current directory, hence
        // the temporary one.
        ReadMap();
        MapFile map = Read(c.text);
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 100; x++) ASSERT_EQ(map.tiles[x][y], TileMap[x][y]) << c.name << " cell " << x << "," << y;
    }
}

TEST(MapFileTest, KeepsWhatWasWrittenForTheChecker) {
    // Three whole rows, then one of 150 characters and one of 2. Lengths are kept as written, not
    // cut to 100, so that the excess can be reported.
    std::string text = Rows().substr(0, 101 * 3) + std::string(150, 'c') + "\nB#\n";
    MapFile map = Read(text);
    EXPECT_EQ(map.rowCount, 5);
    EXPECT_EQ(map.rowLength[2], 100);
    EXPECT_EQ(map.rowLength[3], 150);
    EXPECT_EQ(map.rowLength[4], 2);
    EXPECT_EQ(map.characters[1][4], '#');
    // '#' is no tile and plays as tile 0, while `characters` keeps what was written; a cell past
    // the end of its row holds 0 there.
    EXPECT_EQ(map.tiles[1][4], 0);
    EXPECT_EQ(map.characters[2][4], 0);
}

TEST(MapFileTest, WritesAndReadsBackRowsAndWords) {
    MapFile map;
    ClearMapFile(&map);
    EXPECT_EQ(WriteMapBytes(map).size(), 10100u);  // no words: exactly the rows, as the game ships them
    SetMapTile(&map, 0, 0, 43);
    SetMapTile(&map, 99, 99, 26);
    SetMapTile(&map, 5, 5, 44);  // no such tile: nothing changes
    snprintf(map.name, sizeof map.name, "Riverside");
    snprintf(map.author, sizeof map.author, "Zo\xc3\xab");
    snprintf(map.description, sizeof map.description, "Two bridges; hold the north bank.");
    std::string bytes = WriteMapBytes(map);
    MapFile back = Read(bytes);
    EXPECT_EQ(back.tiles[0][0], 43);
    EXPECT_EQ(back.tiles[99][99], 26);
    EXPECT_EQ(back.tiles[5][5], 0);
    EXPECT_STREQ(back.name, "Riverside");
    EXPECT_STREQ(back.author, "Zo\xc3\xab");
    EXPECT_STREQ(back.description, "Two bridges; hold the north bank.");
    EXPECT_EQ(WriteMapBytes(back), bytes);
    EnterTempDir();
    ASSERT_TRUE(WriteMapFile("riverside.map", map));
    EXPECT_EQ(ReadFileBytes("riverside.map"), bytes);
}

TEST(MapFileTest, WordsAreBoundedAndCleaned) {
    // The literal "\x1b" "c" is split because 'c' is a hex digit and would join the escape. In the
    // UTF-8 cases '(' cannot follow \xc3, so \xc3 alone becomes '?', and a two-byte letter that
    // does not fit is dropped whole.
    struct Case {
        const char* name;
        std::string line;
        const char* kept;
    } cases[] = {
        {"spaces around", "name:    Far Shore   \r\n", "Far Shore"},
        {"the first counts", "name: One\nname: Two\n", "One"},
        {"control characters", "name: a\tb\x1b" "c\n", "a b c"},
        {"broken UTF-8", "name: a\xc3(b\xff\n", "a?(b?"},
        {"too long", "name: " + std::string(60, 'x') + "\n", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"cut at a character's edge", "name: " + std::string(47, 'x') + "\xc3\xab\n", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"indented key", "  name: Inset\n", "Inset"},
        {"not a key", "named: No\n", ""},
    };
    for (const Case& c : cases) {
        MapFile map = Read(Rows() + c.line);
        EXPECT_STREQ(map.name, c.kept) << c.name;
    }
    // Cutting the long description must not swallow the next line: the author after it is still
    // found.
    MapFile map = Read(Rows() + "description: " + std::string(400, 'd') + "\nauthor: " + std::string(10, 'a') + "\n");
    EXPECT_EQ(strlen(map.description), (size_t)MapDescriptionBytes);
    EXPECT_STREQ(map.author, "aaaaaaaaaa");
}

TEST(MapFileTest, RefusesBytesThatAreNoMap) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "empty"},
        {"binary", Rows().substr(0, 300) + std::string(1, '\0') + Rows().substr(301), "binary"},
        {"one byte too large", std::string(MapMaxFileBytes + 1, ' '), "65537 bytes, more than a map's 65536"},
    };
    for (const Case& c : cases) {
        MapFile map;
        char why[160] = "";
        EXPECT_FALSE(ReadMapBytes((const uint8_t*)c.bytes.data(), c.bytes.size(), &map, why, sizeof why)) << c.name;
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.name << ": " << why;
    }
    // 10100 bytes of rows and the added line feeds make exactly 65536 bytes, so the limit itself
    // is accepted.
    std::string largest = Rows() + std::string(MapMaxFileBytes - 10100, '\n');
    Read(largest);
}

TEST(MapFileTest, RefusesAFileBeforeReadingItWhole) {
    EnterTempDir();
    // A sparse file of a gigabyte: refused by its size, in no time and without the memory.
    FILE* huge = fopen("huge.map", "wb");
    ASSERT_TRUE(huge);
    // ftruncate sets the length without writing data: 1 << 30 is 1073741824, the number in the
    // expected message.
    ASSERT_EQ(ftruncate(fileno(huge), 1ll << 30), 0);
    fclose(huge);
    // On Linux fopen can open a directory for reading, so opening it is not proof of a plain file.
    mkdir("folder.map", 0755);
    WriteTextFile("empty.map", "");
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"huge.map", "1073741824 bytes, more than a map's 65536"},
        {"folder.map", "not a plain file"},
        {"missing.map", "cannot be opened"},
        {"empty.map", "empty"},
    };
    for (const Case& c : cases) {
        MapFile map;
        char why[160] = "";
        EXPECT_FALSE(ReadMapFile(c.path, &map, why, sizeof why)) << c.path;
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.path << ": " << why;
    }
}

// The identity covers what is played and nothing else.
TEST(MapIdentityTest, NamesWhatIsPlayedAndNothingElse) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    uint64_t plain = MapIdentity(Read(Rows()));
    // Both changed cells are grass in the plain map, whose markers in rows 17 and 99 are in
    // columns 19 and 93, so the change is real. Dropping the first row moves the others up by one.
    struct Case {
        const char* name;
        std::string text;
        bool same;
    } cases[] = {
        {"CRLF line ends", Rows("\r\n"), true},
        {"one line", Rows(" "), true},
        {"blank lines and tabs", "\n\n" + Rows("\t\n\n"), true},
        {"words after the rows", Rows() + "whatever comes here\nAAAA\n", true},
        {"a name, author and description", Rows() + "name: Other\nauthor: Me\ndescription: New words.\n", true},
        {"a character past the 100th of a row", Rows().substr(0, 100) + "Z" + Rows().substr(100), true},
        {"one tile changed", Rows("\n", 42, 17, 'B'), false},
        {"one tile changed in the last cell", Rows("\n", 99, 99, 'l'), false},
        {"a row missing", Rows().substr(101), false},
    };
    for (const Case& c : cases) EXPECT_EQ(MapIdentity(Read(c.text)) == plain, c.same) << c.name;
}

TEST(MapIdentityTest, TheShippedMapKeepsTheCourseHashItsReplaysCarry) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    // The number is fixed, so a change in what is hashed or in its order fails here, and hashing
    // the file as read must agree with it.
    EXPECT_EQ(ShippedMapIdentity(), 0x8d0e5e3aa63d10e3ull);
    MapFile shipped;
    char why[160];
    ASSERT_TRUE(ReadMapFile("Media/Game/map.dat", &shipped, why, sizeof why)) << why;
    EXPECT_EQ(MapIdentity(shipped), 0x8d0e5e3aa63d10e3ull);
    EXPECT_EQ(WriteMapBytes(shipped), ReadFileBytes("Media/Game/map.dat"));
}

}  // namespace
