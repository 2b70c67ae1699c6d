// quorb-mediagen: writes every picture, the map, the music and the sounds of the game into the folder
// given (the game's "Media" folder). With a second folder it also writes pictures for checking
// the art by eye there: the map as the game draws it, the menu screens and the pause overlay.
// With --icons it writes the desktop icon at every size instead.
#include <cstdio>
#include <string>

#include "fonts.h"
#include "glyphs.h"
#include "icon.h"
#include "kit_pictures.h"
#include "shipped_map.h"
#include "music.h"
#include "persons.h"
#include "preview.h"
#include "screen_pictures.h"
#include "sounds.h"
#include "tiles.h"

struct MediaPart {
    const char* what;
    bool (*write)(const std::string& mediaDir);
};

static const MediaPart Parts[] = {
    {"the map", WriteShippedMap},
    {"the tile atlas and its masks", WriteTileAtlas},
    {"the person pictures", WritePersonPictures},
    {"the fonts", WriteFontPictures},
    {"the menu pictures and the screen border", WriteScreenPictures},
    {"the pause overlay's pictures", WriteKitPictures},
    {"the music", WriteMusic},
    {"the sound effects", WriteSounds},
};

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: quorb-mediagen MEDIA_FOLDER [PREVIEW_FOLDER]\n"
                        "       quorb-mediagen --icons ICON_FOLDER\n");
        return 2;
    }
    if (std::string(argv[1]) == "--icons") {
        if (argc == 3 && WriteIcons(argv[2])) return 0;
        fprintf(stderr, "quorb-mediagen: could not write the icons into %s\n", argc == 3 ? argv[2] : "(no folder given)");
        return argc == 3 ? 1 : 2;
    }
    std::string media = argv[1];
    if (!DesignShippedMap() || !OpenFonts()) return 1;
    for (const MediaPart& part : Parts) {
        if (!part.write(media)) {
            fprintf(stderr, "quorb-mediagen: could not write %s into %s\n", part.what, media.c_str());
            return 1;
        }
    }
    if (argc == 3) {
        WriteMapPreviews(argv[2]);
        WritePersonPreview(argv[2]);
        WriteScreenPreviews(argv[2]);
        WriteOverlayPreview(argv[2]);
    }
    return 0;
}
