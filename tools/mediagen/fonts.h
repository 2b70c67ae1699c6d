// The game's two font sheets and the overlay toolkit's font strip.
#pragma once
#include <string>

#include "picture.h"

// A game font sheet and the trimmed width of each of its 95 glyph boxes.
struct FontSheet {
    Picture picture;
    int widths[95];
    int pitch, overlap;
};

// The sheets of the game's large and small fonts; an empty picture when a glyph does not fit.
FontSheet MakeNormalFont();
FontSheet MakeSmallFont();
// The toolkit's font: 95 glyphs of 15 by 21 in one row, for a fixed 11-pixel advance.
Picture MakeKitFont();
// Draws text the way the game does: box after box, the pen moving by width less overlap.
void DrawSheetText(Picture& dst, const FontSheet& font, const char* text, int x, int y);

// Writes Game/fonts/normal.png, Game/fonts/small.png and Halvane/Font.png under mediaDir;
// false, with a message, when a line of the game's text would not fit where it is drawn.
bool WriteFontPictures(const std::string& mediaDir);
