// quorb-mapdesign: writes the designer's map of a seed as a map file, and draws a picture of
// a map (that one, or any map file given) with the game's tiles under the current folder's
// Media/.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maps/map_designer.h"
#include "maps/map_picture.h"
#include "png_file.h"

static const char Usage[] =
    "usage: quorb-mapdesign [--seed N] [--map FILE] [--out FILE] [--picture PNG] [--size PIXELS]\n"
    "  --seed N       lay out the designer's map of seed N (0, the default, is the shipped map)\n"
    "  --map FILE     draw this map file instead\n"
    "  --out FILE     write the designed map there\n"
    "  --picture PNG  draw the map's picture there, with the tiles under ./Media\n"
    "  --size PIXELS  the picture's width and height (default 500, at most 5000)\n";

struct DesignOptions {
    unsigned long seed = ShippedMapSeed;
    const char* mapPath = nullptr;
    const char* outPath = nullptr;
    const char* picturePath = nullptr;
    long size = 500;
};

// Leaves *out untouched unless the whole text is a decimal number no greater than high.
static bool ReadNumber(const char* text, unsigned long high, unsigned long* out) {
    char* end = nullptr;
    unsigned long n = strtoul(text, &end, 10);
    // strtoul reads "12x" as 12 and wraps a negative number round, so the unread tail and the sign
    // are tested separately. An empty text leaves end on the terminator, just as a full parse
    // does, and needs its own test.
    if (!*text || *end || n > high || text[0] == '-') return false;
    *out = n;
    return true;
}

static bool ReadOptions(int argc, char** argv, DesignOptions* o) {
    // A lone last argument ends the loop unread and is caught by the parity test on return. A
    // repeated option keeps its last value.
    for (int at = 1; at + 1 < argc; at += 2) {
        const char* name = argv[at];
        const char* value = argv[at + 1];
        unsigned long n = 0;
        // A bad number fails this condition and falls through the other names to the final else,
        // so it is refused like an unknown option.
        if (strcmp(name, "--seed") == 0 && ReadNumber(value, 0xffffffffu, &n)) o->seed = n;
        else if (strcmp(name, "--size") == 0 && ReadNumber(value, MapPictureMaxSide, &n) && n > 0) o->size = (long)n;
        else if (strcmp(name, "--map") == 0) o->mapPath = value;
        else if (strcmp(name, "--out") == 0) o->outPath = value;
        else if (strcmp(name, "--picture") == 0) o->picturePath = value;
        else return false;
    }
    // argc counts the program name, so complete pairs make it odd: "--seed 5 --out" gives 4 and is
    // refused. So is a run with nothing to write.
    return argc % 2 == 1 && (o->outPath || o->picturePath);
}

static int DrawPicture(const MapFile& map, const DesignOptions& o) {
    static TilePixels tiles;
    char why[200];
    if (!LoadTilePixels(&tiles, why, sizeof why)) {
        fprintf(stderr, "quorb-mapdesign: %s\n", why);
        return 1;
    }
    MapPicture picture;
    DrawMapPicture(map, tiles, (int)o.size, (int)o.size, &picture);
    if (WritePngRgba(o.picturePath, picture.w, picture.h, picture.rgba.data())) return 0;
    fprintf(stderr, "quorb-mapdesign: cannot write %s\n", o.picturePath);
    return 1;
}

int main(int argc, char** argv) {
    DesignOptions o;
    if (!ReadOptions(argc, argv, &o)) {
        fputs(Usage, stderr);
        return 2;
    }
    static MapFile map;
    char why[200];
    bool made = o.mapPath ? ReadMapFile(o.mapPath, &map, why, sizeof why) : DesignMap((uint32_t)o.seed, &map, why, sizeof why);
    if (!made) {
        fprintf(stderr, "quorb-mapdesign: %s: %s\n", o.mapPath ? o.mapPath : "the designer", why);
        return 1;
    }
    // The map is written before any drawing, so it stays on disk when the picture fails.
    if (o.outPath && !WriteMapFile(o.outPath, map)) {
        fprintf(stderr, "quorb-mapdesign: cannot write %s\n", o.outPath);
        return 1;
    }
    return o.picturePath ? DrawPicture(map, o) : 0;
}
