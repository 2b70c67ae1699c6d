#include "fuzz_targets.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/terrain_reference.h"
#include "frontend/run_timer.h"
#include "maps/map_check.h"
#include "maps/map_identity.h"
#include "maps/map_play.h"
#include "replay/format.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/files.h"
#include "png_file.h"
#include "world/terrain.h"
#include "world/tile_map.h"

enum { CapTile = 43, BinCapacity = 50 };  // the last tile, and what a cell holds

// Masks whose rectangles name their tile: in every slot t one water strip 1 + t wide and one
// wall bar at column t, 1 + t % 7 tall; the slot of the last tile also holds 75 ground dots, so
// its cells fill up with the first 50 dots and take no water and no wall.
static bool WriteSignatureMasks() {
    for (int layer = Ground; layer <= Wall; layer++) {
        FixturePicture mask = {208, 572, std::vector<uint8_t>(208 * 572 * 4, 0)};
        mask.Fill(0, 0, 208, 572, 0, 0, 0, 255);
        for (int t = 0; t < TileCount; t++) {
            int sx = TileAtlasRects[t].x, sy = TileAtlasRects[t].y;
            if (layer == Water) mask.Fill(sx, sy, 1 + t, 1, 255, 255, 255, 255);
            if (layer == Wall) mask.Fill(sx + t, sy + 10, 2, 1 + t % 7, 255, 255, 255, 255);
            for (int k = 0; layer == Ground && t == CapTile && k < 75; k++) {
                mask.Fill(sx + 2 * (k % 25), sy + 2 * (k / 25), 1, 1, 255, 255, 255, 255);
            }
        }
        if (!WritePngRgba(TerrainMaskPaths[layer], mask.w, mask.h, mask.rgba.data())) return false;
    }
    return true;
}

void PrepareFuzzFolder() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    mkdir("Media", 0755);
    mkdir("Media/Game", 0755);
    mkdir("Media/Game/tiles", 0755);
    FillTileAtlasRects();
    if (!WriteSignatureMasks()) abort();
}

static void WriteFile(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}

static bool IsMapSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The grid the map file describes, worked out from the bytes alone: word j is row j, its
// character i cell i; anything missing or not one of the 44 tile characters is tile 0.
static void ExpectedTiles(const uint8_t* data, size_t size, int tiles[100][100]) {
    size_t at = 0;
    for (int y = 0; y < 100; y++) {
        while (at < size && IsMapSpace(data[at])) at++;
        size_t start = at;
        while (at < size && !IsMapSpace(data[at])) at++;
        for (int x = 0; x < 100; x++) {
            int tile = start + x < at ? data[start + x] - 'A' : 0;
            tiles[x][y] = tile >= 0 && tile < TileCount ? tile : 0;
        }
    }
}

static bool SameRect(const TerrainRect* r, int layer, float x, float y, float w, float h) {
    return r->layer == layer && r->x == x && r->y == y && r->w == w && r->h == h;
}

// Every cell holds exactly the signature rectangles of the tile the file gives it.
static void CheckSignatureCell(int cx, int cy, int tile) {
    TerrainRect** rects = TerrainBins.rects[cx][cy];
    float x = 50.0f * cx, y = 50.0f * cy;
    if (tile == CapTile) {
        if (TerrainBins.count[cx][cy] != BinCapacity) abort();
        for (int k = 0; k < BinCapacity; k++) {
            if (!SameRect(rects[k], Ground, x + 2 * (k % 25), y + 2 * (k / 25), 1, 1)) abort();
        }
        return;
    }
    if (TerrainBins.count[cx][cy] != 2) abort();
    if (!SameRect(rects[0], Water, x, y, 1.0f + tile, 1)) abort();
    if (!SameRect(rects[1], Wall, x + tile, y + 10, 2, 1.0f + tile % 7)) abort();
}

int FuzzMapFile(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    WriteFile("Media/Game/map.dat", data, size);
    ClearTerrain();
    FillTileAtlasRects();
    ReadMap();
    BuildTerrain();
    static int expected[100][100];
    ExpectedTiles(data, size, expected);
    if (MapWidth != 100 || MapHeight != 100) abort();
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            if (TileMap[x][y] != expected[x][y]) abort();
            CheckSignatureCell(x, y, expected[x][y]);
        }
    }
    ClearTerrain();
    return 0;
}

// What the record reader must make of the bytes: a leading decimal number (after white space,
// with an optional sign) that is a positive 32-bit value, or else no best time.
static int ExpectedBestTime(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value <= 0 || value > INT_MAX) return 0;
    return (int)value;
}

int FuzzBestTimeFile(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    WriteFile("besttime.dat", data, size);
    RunTimeMs = 1;
    BestTimeMs = -1;
    LoadBestTime();
    if (BestTimeMs != ExpectedBestTime(data, size) || RunTimeMs != 0) abort();
    return 0;
}

// Picture kinds a mask may come in, as the loader sees them.
enum MaskKind { PaletteBmp, RgbBmp, RgbaPng, MaskKindCount };

// The first bytes choose the picture's size; the rest are its raw pixel bytes, repeated.
static SDL_Surface* MakeMaskPicture(const uint8_t* data, size_t size, int kind) {
    int w = 1 + data[0], h = 1 + (data[1] | data[2] << 8) % 640;
    SDL_Surface* picture = kind == RgbaPng
        ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000)
        : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, kind == PaletteBmp ? 8 : 24, 0, 0, 0, 0);
    if (!picture) return nullptr;
    const uint8_t* pixels = data + 4;
    size_t count = size - 4;
    Uint8* out = (Uint8*)picture->pixels;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < picture->pitch; x++) out[y * picture->pitch + x] = pixels[(y * picture->pitch + x) % count];
    }
    if (kind == PaletteBmp) {
        // Index 255 is white; index 254 is the nearest colour to it that is not white.
        SDL_Color palette[256];
        for (int i = 0; i < 256; i++) palette[i] = {(Uint8)(i * 37), (Uint8)(i * 91), (Uint8)(255 - i), 0};
        palette[254] = {255, 255, 254, 0};
        palette[255] = {255, 255, 255, 0};
        SDL_SetColors(picture, palette, 0, 256);
    }
    return picture;
}

// Byte 3 chooses each layer's kind, so the three masks may differ in depth and white value.
static bool WriteMaskPictures(const uint8_t* data, size_t size) {
    int kinds = data[3];
    for (int layer = Ground; layer <= Wall; layer++, kinds /= MaskKindCount) {
        int kind = kinds % MaskKindCount;
        SDL_Surface* picture = MakeMaskPicture(data, size, kind);
        if (!picture) return false;
        bool written = kind == RgbaPng ? WritePngSurface(TerrainMaskPaths[layer], picture)
                                       : SDL_SaveBMP(picture, TerrainMaskPaths[layer]) == 0;
        SDL_FreeSurface(picture);
        if (!written) abort();
    }
    return true;
}

// Every tile once, in a single row of cells: the build's work for a cell depends only on the
// cell's tile, so this covers every slot of the pictures at a fraction of a whole map's cost.
static void UseOneCellPerTile() {
    MapWidth = TileCount;
    MapHeight = 1;
    for (int t = 0; t < TileCount; t++) TileMap[t][0] = t;
}

int FuzzMaskPicture(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    if (size < 5 || !WriteMaskPictures(data, size)) return 0;
    FillTileAtlasRects();
    UseOneCellPerTile();
    ClearTerrain();
    BuildTerrain();
    TerrainCopy built = CopyTerrain();
    ClearTerrain();
    LiteralBuildTerrain();
    TerrainCopy reference = CopyTerrain();
    ClearTerrain();
    for (int t = 0; t < TileCount; t++) {
        if (built[t].size() > BinCapacity) abort();
    }
    if (!FirstTerrainDifference(built, reference).empty()) abort();
    return 0;
}

static bool SameInput(const ReplayInput& a, const ReplayInput& b) {
    return memcmp(a.keys, b.keys, sizeof a.keys) == 0 && memcmp(a.buttons, b.buttons, sizeof a.buttons) == 0 &&
           a.mouseX == b.mouseX && a.mouseY == b.mouseY && a.frameTimeMs == b.frameTimeMs;
}

static bool OneLine(const char* text) { return text[0] != 0 && strchr(text, '\n') == nullptr; }

// Written again from what was read, the header gives back its own bytes (the reserved ones
// read as nothing and come back as zeros), and nothing beyond its version's size.
static void CheckHeaderRoundTrip(const uint8_t* data, const ReplayHeader& h) {
    const uint32_t headerBytes = ReplayHeaderBytesFor(h.formatVersion);
    std::vector<uint8_t> expected(data, data + headerBytes), written(ReplayHeaderBytes + 1, 0xA5);
    for (size_t reserved : {166, 167}) expected[reserved] = 0;
    WriteReplayHeader(h, written.data());
    if (memcmp(written.data(), expected.data(), headerBytes) != 0 || written[headerBytes] != 0xA5) abort();
}

// Up to this many draws the seeding check is held against the game's own generator, drawing
// one number at a time.
static const uint64_t DrawsFollowedOneByOne = 1 << 16;

// The seeding check passes exactly when the game's generator, seeded and drawn from as the
// header says, stands where the header's position does.
static void CheckSeedingVerdict(const ReplayFile& file) {
    const ReplayHeader& h = file.header;
    char why[256] = "";
    bool passed = CheckReplaySeeding(file, why, sizeof why);
    if (!passed && !OneLine(why)) abort();
    if (h.formatVersion <= ReplayOldestFormatVersion || h.randomDraws > DrawsFollowedOneByOne) return;
    GlibcSeedRandom(h.seed);
    for (uint64_t i = 0; i < h.randomDraws; i++) GlibcRandom();
    RandomState reached;
    SaveRandomState(&reached);
    if (passed != (bool)SameRandomState(&reached, &h.random)) abort();
}

int FuzzReplayFile(const uint8_t* data, size_t size) {
    // A buffer of exactly the file's size, so that any read beyond it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    ReplayFile file;
    char why[256] = "";
    if (!ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why)) {
        if (!OneLine(why)) abort();
        return 0;
    }
    const ReplayHeader& h = file.header;
    uint64_t claimed =
        (uint64_t)ReplayHeaderBytesFor(h.formatVersion) + h.frameBytes + 8ull * h.hashCount + ReplayResultBytes;
    if (file.map) claimed += ReplayMapPartBytes + (uint64_t)file.mapBytes;
    if (!file.map != !(h.flags & ReplayFlagMap) || (file.map && file.map + file.mapBytes != bytes.data() + size)) abort();
    if (claimed != size || h.frameCount == 0 || h.frameCount > h.frameBytes) abort();
    CheckHeaderRoundTrip(bytes.data(), h);
    CheckSeedingVerdict(file);
    if (!CheckReplayFrames(file, why, sizeof why)) {
        if (!OneLine(why)) abort();
        return 0;
    }
    if (!CheckReplayPacing(file, why, sizeof why) && !OneLine(why)) abort();
    // Decoded, encoded again and decoded once more: the same frames.
    std::vector<ReplayInput> frames(h.frameCount);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    for (ReplayInput& in : frames) {
        if (!DecodeReplayFrame(&decoder)) abort();
        in = decoder.input;
    }
    std::vector<uint8_t> again(ReplayHeaderBytes + (size_t)h.frameCount * ReplayMaxFrameBytes);
    ReplayEncoder encoder;
    StartReplayEncoder(&encoder, h);
    size_t used = 0;
    for (const ReplayInput& in : frames) used += EncodeReplayFrame(&encoder, in, again.data() + used);
    ReplayFile copy = file;
    copy.frames = again.data();
    copy.header.frameBytes = (uint32_t)used;
    StartReplayDecoder(&decoder, copy);
    for (const ReplayInput& in : frames) {
        if (!DecodeReplayFrame(&decoder) || !SameInput(decoder.input, in)) abort();
    }
    if (decoder.at != used) abort();
    return 0;
}

// The words as the reader keeps them: within their bounds, UTF-8 without control characters.
static void CheckWords(const char* text, size_t bound) {
    size_t length = strnlen(text, bound + 1);
    if (length > bound) abort();
    for (size_t i = 0; i < length; i++)
        if ((uint8_t)text[i] < 0x20 || text[i] == 0x7f) abort();
}

static void CheckReport(const MapReport& report, bool sound) {
    if (sound != (report.defectCount == 0)) abort();
    if (report.kept != (report.defectCount < MapReportRoom ? report.defectCount : (int)MapReportRoom)) abort();
    for (int k = 0; k < report.kept; k++) {
        const MapDefect& d = report.defects[k];
        if (d.row < -1 || d.row > 100 || d.column < -1 || d.column > 100 || !OneLine(d.text)) abort();
    }
}

static const MapMasks& FuzzMasks() {
    static MapMasks masks;
    static bool loaded = false;
    char why[200];
    if (!loaded && !LoadMapMasks(&masks, why, sizeof why)) abort();
    loaded = true;
    return masks;
}

int FuzzMapLibrary(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    static MapFile map, again;
    static MapReport report;
    char why[200] = "";
    bool noMap = size == 0 || size > MapMaxFileBytes || memchr(data, 0, size);
    if (!ReadMapBytes(data, size, &map, why, sizeof why)) {
        if (!noMap || !OneLine(why)) abort();
        return 0;
    }
    if (noMap) abort();
    static int expected[100][100];
    ExpectedTiles(data, size, expected);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            if (map.tiles[x][y] != expected[x][y]) abort();
    CheckWords(map.name, MapNameBytes);
    CheckWords(map.author, MapAuthorBytes);
    CheckWords(map.description, MapDescriptionBytes);
    CheckReport(report, CheckMap(map, FuzzMasks(), &report));
    std::string written = WriteMapBytes(map);
    if (!ReadMapBytes((const uint8_t*)written.data(), written.size(), &again, why, sizeof why)) abort();
    if (memcmp(again.tiles, map.tiles, sizeof map.tiles) != 0 || strcmp(again.name, map.name) != 0 ||
        strcmp(again.author, map.author) != 0 || strcmp(again.description, map.description) != 0)
        abort();
    if (WriteMapBytes(again) != written || MapIdentity(again) != MapIdentity(map)) abort();
    return 0;
}

// A replay of one frame on the bytes' map: its course hash the map's own identity when the
// first byte is even, another one when it is odd.
static std::vector<uint8_t> ReplayOnMap(const uint8_t* data, size_t size, uint64_t* courseHash) {
    static MapFile map;
    char why[200];
    bool readable = ReadMapBytes(data, size, &map, why, sizeof why);
    *courseHash = readable && size && data[0] % 2 == 0 ? MapIdentity(map) : 0x0123456789abcdefull;
    ReplayHeader h = {};
    h.formatVersion = ReplayFormatVersion;
    h.flags = ReplayFlagMap;
    snprintf(h.gameVersion, sizeof h.gameVersion, "%s", GameVersion);
    h.courseHash = *courseHash;
    SeedRandomState(&h.random, 1);
    h.seed = 1;
    h.frameCount = 1, h.frameBytes = 1, h.hashCount = ReplayHashCountFor(1);
    std::vector<uint8_t> bytes(ReplayHeaderBytes + 1 + 8 + ReplayResultBytes + ReplayMapPartBytes + size, 0);
    WriteReplayHeader(h, bytes.data());
    uint8_t* part = bytes.data() + ReplayHeaderBytes + 1 + 8 + ReplayResultBytes;
    memcpy(part, "QMAP", 4);
    for (int k = 0; k < 4; k++) part[4 + k] = (uint8_t)(size >> (8 * k));
    if (size) memcpy(part + ReplayMapPartBytes, data, size);
    return bytes;
}

int FuzzReplayMapPart(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    uint64_t courseHash = 0;
    std::vector<uint8_t> bytes = ReplayOnMap(data, size, &courseHash);
    ReplayFile file;
    char why[512] = "";
    bool parsed = ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why);
    if (parsed != (size >= 1 && size <= ReplayMaxMapBytes) || (!parsed && !OneLine(why))) abort();
    if (!parsed) return 0;
    if (file.map != bytes.data() + bytes.size() - size || file.mapBytes != size) abort();
    static MapFile map;
    static MapReport report;
    bool playable = ReadMapBytes(data, size, &map, why, sizeof why) && CheckMap(map, FuzzMasks(), &report) &&
                    MapIdentity(map) == courseHash;
    bool taken = TakeReplayMap(file, why, sizeof why);
    if (taken != playable || (!taken && !OneLine(why)) || (taken && CourseHash() != courseHash)) abort();
    GiveBackReplayMap();
    if (PlayedMap() || PlayerMapFolder[0]) abort();
    return 0;
}
