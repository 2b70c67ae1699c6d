// The picture of a whole map: the game's tiles, walls drawn as the game draws them, any size.
#include <gtest/gtest.h>

#include "maps/map_picture.h"
#include "test_support.h"

namespace {

// Tiles of one colour each (tile t: red t, green 100, blue 200), tile 1 all wall.
const TilePixels& FixtureTiles() {
    static TilePixels tiles;
    for (int t = 0; t < TileCount; t++)
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 50; x++) {
                tiles.rgb[t][y][x][0] = (uint8_t)t, tiles.rgb[t][y][x][1] = 100, tiles.rgb[t][y][x][2] = 200;
                tiles.wall[t][y][x] = t == 1;
            }
    return tiles;
}

const uint8_t* Pixel(const MapPicture& p, int x, int y) { return &p.rgba[((size_t)y * p.w + x) * 4]; }

TEST(MapPictureTest, DrawsTilesAndWallsAtAnySize) {
    static MapFile map;
    ClearMapFile(&map);
    SetMapTile(&map, 0, 0, 7);
    SetMapTile(&map, 99, 99, 1);
    SetMapTile(&map, 50, 0, 43);
    struct Case {
        int w, h;
    } cases[] = {{100, 100}, {1000, 1000}, {250, 100}, {1, 1}};
    for (const Case& c : cases) {
        MapPicture p;
        DrawMapPicture(map, FixtureTiles(), c.w, c.h, &p);
        ASSERT_EQ(p.w, c.w);
        ASSERT_EQ(p.h, c.h);
        ASSERT_EQ(p.rgba.size(), (size_t)c.w * c.h * 4);
        if (c.w < 100) continue;
        EXPECT_EQ(Pixel(p, 0, 0)[0], 7) << c.w;                      // the tile's own colour
        EXPECT_EQ(Pixel(p, c.w / 2 + c.w / 200, 0)[0], 43) << c.w;   // in the cell it names
        EXPECT_EQ(Pixel(p, c.w - 1, c.h - 1)[0], 100) << c.w;        // a wall as the game fills it
        EXPECT_EQ(Pixel(p, c.w / 2, c.h / 2)[3], 255) << c.w;        // opaque
    }
}

TEST(MapPictureTest, SizesAreBounded) {
    static MapFile map;
    ClearMapFile(&map);
    MapPicture p;
    DrawMapPicture(map, FixtureTiles(), 0, -5, &p);
    EXPECT_EQ(p.w, 1);
    EXPECT_EQ(p.h, 1);
    DrawMapPicture(map, FixtureTiles(), 7000, 3, &p);
    EXPECT_EQ(p.w, MapPictureMaxSide);
}

TEST(MapPictureTest, LoadsTheGamesOwnTiles) {
    ASSERT_TRUE(EnterGeneratedMediaRoot());
    static TilePixels tiles;
    char why[160];
    ASSERT_TRUE(LoadTilePixels(&tiles, why, sizeof why)) << why;
    int walls = 0;
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++) walls += tiles.wall[TilePillar][y][x];
    EXPECT_EQ(walls, 14 * 14);  // the pillar's block
    EnterTempDir();
    EXPECT_FALSE(LoadTilePixels(&tiles, why, sizeof why));
    EXPECT_NE(std::string(why).find("cannot load Media/Game/tiles/groundtiles.png"), std::string::npos) << why;
}

}  // namespace
