// The designer: its seed for the shipped map makes exactly the map the game ships, and every
// other seed a map the checker accepts, the same for the same seed.
#include <gtest/gtest.h>

#include <string>

#include "maps/map_check.h"
#include "maps/map_designer.h"
#include "maps/map_identity.h"
#include "test_support.h"

namespace {

TEST(MapDesignerTest, TheShippedSeedMakesTheShippedMap) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    static MapFile map;
    char why[160] = "";
    ASSERT_TRUE(DesignMap(ShippedMapSeed, &map, why, sizeof why)) << why;
    EXPECT_EQ(WriteMapBytes(map), ReadFileBytes("Media/Game/map.dat"));
    EXPECT_STREQ(map.name, "");
}

TEST(MapDesignerTest, EverySeedMakesAPlayableMapOfItsOwn) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    static MapMasks masks;
    char why[160] = "";
    ASSERT_TRUE(LoadMapMasks(&masks, why, sizeof why)) << why;
    static MapFile map, again;
    static MapReport report;
    std::string shipped = ReadFileBytes("Media/Game/map.dat");
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 977u, 4000000000u}) {
        ASSERT_TRUE(DesignMap(seed, &map, why, sizeof why)) << seed << ": " << why;
        EXPECT_TRUE(CheckMap(map, masks, &report)) << seed << ": " << report.defects[0].text;
        EXPECT_NE(MapRowsText(map), shipped) << seed;
        EXPECT_EQ(std::string(map.name), "Designed " + std::to_string(seed));
        ASSERT_TRUE(DesignMap(seed, &again, why, sizeof why));
        EXPECT_EQ(WriteMapBytes(again), WriteMapBytes(map)) << seed;
    }
}

}  // namespace
