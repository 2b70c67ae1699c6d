/*
 * Paints the editor window from the state in App, Editing, View and the panel's buttons.
 * DrawEditor runs the passes from back to front: the map with its overlays, the side panel, the
 * status line, then the help and the question. The map view and the overview each set a clip
 * rectangle and lift it again, so that what runs past their edges does not spill over the rest.
 * The window must be open first, since colours are mapped through its pixel format.
 */
#include "editor/draw.h"

#include <cstdio>
#include <cstring>

#include "editor/app.h"
#include "editor/editing.h"
#include "editor/panel.h"
#include "editor/tile_facts.h"
#include "editor/tile_pictures.h"
#include "editor/view.h"
#include "overlay/kit_draw.h"

// Glyphs are 15 wide but set 11 apart, so neighbouring cells overlap by 4 pixels; text widths
// count 11 for each character.
static const int GlyphW = 15, GlyphH = 21, GlyphAdvance = 11;
// The player's start, in world pixels, and the body's radius the checker tests it with.
static const float StartX = 59 * 50 + 38, StartY = 77 * 50 + 2, StartRadius = 12;

// DrawHelp counts and measures these lines up to the closing null, so a new line must go before
// it; the help box grows to fit.
const char* const EditorHelpLines[] = {
    "Mouse: left paints, right erases (water off, grass on); wheel zooms;",
    "  middle drag or Space + drag pans; click the overview to jump",
    "Tools: B brush  L line  R rectangle  O outline  F fill  S select",
    "Paint: 1 land  2 water  3 building  4 doorway  5 inner wall  6 bridge",
    "  7 any tile exactly; click a tile in the panel (right click: exactly)",
    "[ ] brush smaller / larger      K pick the tile under the pointer",
    "Ctrl+Z undo  Ctrl+Y or Ctrl+Shift+Z redo",
    "Ctrl+C copy  Ctrl+X cut  Ctrl+V paste at the pointer  Delete clears",
    "Ctrl+A select all  Esc select nothing; drag a selection to move it",
    "+ - zoom   0 or Home whole map   arrows pan   G grid lines",
    "T or F5 test play (Esc in the game, then Exit, comes back)",
    "Ctrl+N new map  Ctrl+O open  Ctrl+S save  Ctrl+Shift+S save as",
    "F2 name  F3 author  F4 description  Ctrl+P picture of the map (PNG)",
    "F1 this help   Ctrl+Q or closing the window quits (asks first)",
    nullptr,
};

// The font is one row of glyphs: index 4 is cut from column 60. Without a font nothing is drawn.
void DrawEditorText(SDL_Surface* target, int x, int y, const char* text) {
    if (!KitFont) return;
    for (int i = 0; text[i]; i++, x += GlyphAdvance) {
        SDL_Rect from = {(Sint16)(GlyphW * KitGlyphIndex(text[i])), 0, GlyphW, GlyphH};
        // Set up afresh for each glyph, because SDL_BlitSurface writes the clipped rectangle back
        // into it.
        SDL_Rect to = {(Sint16)x, (Sint16)y, 0, 0};
        SDL_BlitSurface(KitFont, &from, target, &to);
    }
}

int EditorTextWidth(const char* text) { return GlyphAdvance * (int)strlen(text); }

static Uint32 Colour(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(App.window->format, r, g, b); }

// Empty and negative sizes must stop here: SDL_Rect keeps its width and height unsigned, so -1
// would turn into 65535.
static void Fill(int x, int y, int w, int h, Uint32 colour) {
    if (w <= 0 || h <= 0) return;
    SDL_Rect box = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    SDL_FillRect(App.window, &box, colour);
}

// The four strips lie inside the box and overlap at its corners, which does not show because Fill
// is opaque.
static void Frame(int x, int y, int w, int h, int thick, Uint32 colour) {
    Fill(x, y, w, thick, colour);
    Fill(x, y + h - thick, w, thick, colour);
    Fill(x, y, thick, h, colour);
    Fill(x + w - thick, y, thick, h, colour);
}

// A see-through box: a surface of one colour blitted with surface alpha, in pieces.
static void Tint(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 alpha) {
    // The wash is made once, in the window's format at that time, and kept for later calls. Its
    // alpha mask is 0, so that the alpha set for the whole surface takes effect.
    static SDL_Surface* wash;
    static Uint32 washColour = 1;
    if (!wash) wash = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, App.window->format->BitsPerPixel, App.window->format->Rmask,
                                           App.window->format->Gmask, App.window->format->Bmask, 0);
    if (!wash) return;
    Uint32 colour = SDL_MapRGB(wash->format, r, g, b);
    // Refilled only when the colour changes; the alpha is applied at the blit, so a new alpha
    // alone needs no refill.
    if (colour != washColour) SDL_FillRect(wash, nullptr, colour), washColour = colour;
    SDL_SetAlpha(wash, SDL_SRCALPHA, alpha);
    // Larger boxes are laid in pieces that must not overlap, or the shared part would be tinted
    // twice. A width of 600 goes as 256, 256 and 88.
    for (int py = y; py < y + h; py += 256) {
        for (int px = x; px < x + w; px += 256) {
            SDL_Rect from = {0, 0, (Uint16)(x + w - px < 256 ? x + w - px : 256), (Uint16)(y + h - py < 256 ? y + h - py : 256)};
            SDL_Rect to = {(Sint16)px, (Sint16)py, 0, 0};
            SDL_BlitSurface(wash, &from, App.window, &to);
        }
    }
}

// Gives the top-left corner of a cell in window pixels. Callers pass one past the last cell to get
// the far edge, and corner numbers work in the same way.
static void CellBox(int cx, int cy, int* x, int* y) { WorldToWindow((float)cx * CellPixels, (float)cy * CellPixels, x, y); }

// Faint lines between cells, where cells are large enough to need them.
static void DrawGridLines() {
    if (!App.gridShown || View.cellPx < 16) return;
    int x0, y0;
    CellBox(0, 0, &x0, &y0);
    // There is one line more than there are cells, so that the far edge of the map is closed too.
    for (int k = 0; k <= GridCells; k++) {
        int x = x0 + k * View.cellPx, y = y0 + k * View.cellPx;
        // Lines outside the view are skipped before any blit is spent on them.
        if (x >= View.x && x < View.x + View.w) Tint(x, View.y, 1, View.h, 0, 0, 0, 60);
        if (y >= View.y && y < View.y + View.h) Tint(View.x, y, View.w, 1, 0, 0, 0, 60);
    }
}

// The preview of the shape being laid, washed over the map: corners as dots, cells in runs
// along each row, so that a fill of the whole map costs a hundred washes, not ten thousand.
static void DrawPreview() {
    // The mask holds either grid corners or cells, and its size tells which: GridCorners for
    // corners, otherwise cells.
    const ShapeMask& m = Editing.preview;
    if (m.count == 0) return;
    int s = View.cellPx;
    for (int y = 0; y < m.size; y++) {
        for (int x = 0; x < m.size; x++) {
            if (!m.on[x][y]) continue;
            int px, py;
            CellBox(x, y, &px, &py);
            if (m.size == GridCorners) {
                // The dot is centred on the corner: with 16-pixel cells it starts 4 pixels before
                // it and is 9 wide.
                Tint(px - s / 4, py - s / 4, s / 2 + 1, s / 2 + 1, 40, 120, 255, 170);
                continue;
            }
            int run = 1;
            while (x + run < m.size && m.on[x + run][y]) run++;
            Tint(px, py, s * run, s, 255, 255, 255, 90);
            // Moves to the last cell of the run, and the loop's own step then passes it: a run of
            // 5 from x = 3 leaves 7 here and goes on at 8.
            x += run - 1;
        }
    }
}

static void DrawSelection() {
    if (!Editing.selected) return;
    // The exclusive or of both ends with the smaller one leaves the larger: for 7 and 3, x0 is 3
    // and 7 ^ 3 ^ 3 is 7. Equal ends give the same value twice.
    int x0 = Editing.selX0 < Editing.selX1 ? Editing.selX0 : Editing.selX1, x1 = Editing.selX0 ^ Editing.selX1 ^ x0;
    int y0 = Editing.selY0 < Editing.selY1 ? Editing.selY0 : Editing.selY1, y1 = Editing.selY0 ^ Editing.selY1 ^ y0;
    int px, py, qx, qy;
    CellBox(x0, y0, &px, &py);
    // The selection includes its last cell, so the far edge is the start of the cell after it.
    CellBox(x1 + 1, y1 + 1, &qx, &qy);
    // Changes between white and black every 15 frames, so the frame stands out on light and dark
    // tiles alike.
    bool light = App.frames / 15 % 2 == 0;
    // Two pixels thick from one pixel outside, the frame straddles the edge of the selection.
    Frame(px - 1, py - 1, qx - px + 2, qy - py + 2, 2, light ? Colour(255, 255, 255) : Colour(0, 0, 0));
}

static void DrawDefects() {
    Uint32 red = Colour(255, 40, 40);
    for (const MarkedDefect& d : App.defects) {
        // A defect of the whole map has x -1 and no cell to mark.
        if (d.x < 0) continue;
        int px, py;
        CellBox(d.x, d.y, &px, &py);
        // Marks never shrink below 6 pixels, so they can be found when zoomed out. At 2 pixels a
        // cell the mark moves 2 left and up, which keeps it centred on the cell.
        int s = View.cellPx < 6 ? 6 : View.cellPx;
        Frame(px - (s - View.cellPx) / 2, py - (s - View.cellPx) / 2, s, s, s >= 16 ? 2 : 1, red);
    }
}

static void DrawStart() {
    int px, py;
    WorldToWindow(StartX, StartY, &px, &py);
    // The radius is scaled from world to window pixels, but kept at 4 or more so that the mark
    // stays visible at small zooms.
    int r = (int)(StartRadius * View.cellPx / CellPixels);
    if (r < 4) r = 4;
    Uint32 yellow = Colour(255, 230, 0), black = Colour(0, 0, 0);
    Frame(px - r - 1, py - r - 1, 2 * r + 3, 2 * r + 3, 1, black);
    // The width 2r + 1 puts r pixels on each side of the centre one: 9 for r = 4. The cross below
    // reaches 4 pixels beyond the frame on each side.
    Frame(px - r, py - r, 2 * r + 1, 2 * r + 1, 1, yellow);
    Fill(px - r - 4, py, 2 * r + 9, 1, yellow);
    Fill(px, py - r - 4, 1, 2 * r + 9, yellow);
}

static void DrawMapView() {
    SDL_Rect clip = {(Sint16)View.x, (Sint16)View.y, (Uint16)View.w, (Uint16)View.h};
    SDL_SetClipRect(App.window, &clip);
    // Shows wherever the view reaches beyond the edge of the map.
    SDL_FillRect(App.window, &clip, Colour(24, 24, 28));
    int x0, y0;
    CellBox(0, 0, &x0, &y0);
    // The cells go down first, as they would cover the overlays that follow.
    DrawGridCells(App.window, Editing.grid, View.cellPx, x0, y0);
    DrawGridLines();
    DrawPreview();
    DrawDefects();
    DrawSelection();
    DrawStart();
    SDL_SetClipRect(App.window, nullptr);
}

static bool ButtonLit(const PanelButton& b) {
    if (b.kind == ButtonTool) return Editing.tool == b.value;
    if (b.kind == ButtonPaint) return Editing.paint == b.value;
    // A tile button lights only for the paint kind in use: landTile counts while painting land,
    // exactTile while painting exactly.
    if (b.kind == ButtonTile)
        return (Editing.paint == PaintLandKind && Editing.landTile == b.value) || (Editing.paint == PaintExactKind && Editing.exactTile == b.value);
    return false;
}

static void DrawButton(const PanelButton& b) {
    bool lit = ButtonLit(b);
    // Tile buttons show a picture cut from the strip of all thumbnails in place of a box and
    // label, so being lit is shown by a frame 2 pixels outside the picture.
    if (b.kind == ButtonTile) {
        SDL_Surface* strip = TileStrip(TileThumbSize, App.window->format);
        SDL_Rect from = {(Sint16)(b.value * TileThumbSize), 0, TileThumbSize, TileThumbSize};
        SDL_Rect to = {(Sint16)b.x, (Sint16)b.y, 0, 0};
        if (strip) SDL_BlitSurface(strip, &from, App.window, &to);
        if (lit) Frame(b.x - 2, b.y - 2, b.w + 4, b.h + 4, 2, Colour(255, 230, 0));
        return;
    }
    Fill(b.x, b.y, b.w, b.h, lit ? Colour(70, 110, 170) : Colour(52, 54, 62));
    Frame(b.x, b.y, b.w, b.h, 1, lit ? Colour(160, 200, 255) : Colour(90, 92, 100));
    DrawEditorText(App.window, b.x + (b.w - EditorTextWidth(b.label)) / 2, b.y + 1, b.label);
}

static void DrawOverview() {
    int size = 100 * OverviewCellPx;
    SDL_Rect clip = {(Sint16)OverviewX, (Sint16)OverviewY, (Uint16)size, (Uint16)size};
    SDL_SetClipRect(App.window, &clip);
    DrawGridCells(App.window, Editing.grid, OverviewCellPx, OverviewX, OverviewY);
    // k turns world pixels into overview pixels, and seen is the number of world pixels in one
    // window pixel. A view 400 wide at 8 pixels a cell shows 50 cells, so its frame is 50 *
    // OverviewCellPx + 1 wide.
    float k = (float)OverviewCellPx / CellPixels, seen = (float)CellPixels / View.cellPx;
    Frame(OverviewX + (int)(View.worldX * k), OverviewY + (int)(View.worldY * k), (int)(View.w * seen * k) + 1,
          (int)(View.h * seen * k) + 1, 1, Colour(255, 255, 255));
    SDL_SetClipRect(App.window, nullptr);
}

static void DrawPanel() {
    int x = App.windowW - PanelWidth;
    Fill(x, 0, PanelWidth, App.windowH - StatusHeight, Colour(34, 36, 42));
    for (int k = 0; k < PanelButtonCount; k++) DrawButton(PanelButtons[k]);
    // The brush size is written level with the button that makes it smaller, so it follows the
    // panel's layout; without that button it is left out.
    const PanelButton* smaller = nullptr;
    for (int k = 0; k < PanelButtonCount; k++)
        if (PanelButtons[k].kind == ButtonBrushSmaller) smaller = &PanelButtons[k];
    if (smaller) {
        char text[32];
        snprintf(text, sizeof text, "Brush %d", Editing.brush);
        DrawEditorText(App.window, x + 6, smaller->y + 1, text);
    }
    DrawOverview();
}

// The cell under the pointer and its tile, at the right of the status line.
static std::string PointerLine() {
    if (!InView(App.mouseX, App.mouseY)) return "";
    float wx, wy;
    WindowToWorld(App.mouseX, App.mouseY, &wx, &wy);
    int x = (int)(wx / CellPixels), y = (int)(wy / CellPixels);
    // The sign is tested on wx and wy because the cast rounds towards zero: -0.5 would pass as
    // cell 0.
    if (wx < 0 || wy < 0 || x >= GridCells || y >= GridCells) return "";
    char text[96];
    snprintf(text, sizeof text, "%d, %d %s", x, y, TileName(Editing.grid.tile[x][y]));
    return text;
}

static void DrawStatusLine() {
    int y = App.windowH - StatusHeight;
    Fill(0, y, App.windowW, StatusHeight, Colour(16, 16, 20));
    // Once its time has run out the note gives way to the checker's verdict, though its text stays
    // in App.note.
    bool noting = !App.note.empty() && SDL_GetTicks() < App.noteUntil;
    std::string left = noting ? App.note : App.verdict;
    DrawEditorText(App.window, 6, y + 2, left.c_str());
    std::string right = PointerLine();
    DrawEditorText(App.window, App.windowW - 6 - EditorTextWidth(right.c_str()), y + 2, right.c_str());
}

// Centres a dark, nearly opaque box in the map view and hands back its top-left corner, from which
// the callers place their text.
static void DrawBox(int w, int h, int* x, int* y) {
    *x = View.x + (View.w - w) / 2, *y = View.y + (View.h - h) / 2;
    Tint(*x, *y, w, h, 10, 10, 14, 225);
    Frame(*x, *y, w, h, 1, Colour(160, 160, 170));
}

static void DrawHelp() {
    int lines = 0, width = 0;
    for (; EditorHelpLines[lines]; lines++)
        if (EditorTextWidth(EditorHelpLines[lines]) > width) width = EditorTextWidth(EditorHelpLines[lines]);
    int x, y;
    // 38 pixels for the heading, 23 for each line and 16 below: 14 lines make a box 376 high.
    DrawBox(width + 24, lines * 23 + 54, &x, &y);
    DrawEditorText(App.window, x + 12, y + 8, "Quorb map editor: keys and buttons (F1 closes)");
    for (int k = 0; k < lines; k++) DrawEditorText(App.window, x + 12, y + 38 + 23 * k, EditorHelpLines[k]);
}

static const char* PromptTitle() {
    switch (App.prompt) {
    case PromptSaveAs: return "Save as (file name, Enter saves, Esc cancels):";
    case PromptOpen: return "Open (file name, Enter opens, Esc cancels):";
    case PromptName: return "The map's name:";
    case PromptAuthor: return "The map's author:";
    case PromptDescription: return "The map's description:";
    case PromptSeed: return "The designer's seed (a whole number):";
    case PromptNewMap: return "New map: E an empty field, M the shipped map, D the designer's map of a seed";
    case PromptUnsaved: return "The map has unsaved changes: S save, D discard them, Esc go back";
    case PromptRecover: return "Changes kept from a session that ended early: R take them back, D drop them";
    case PromptPicture: return "Picture of the whole map (PNG file name):";
    default: return "";
    }
}

// These three questions offer single letters to choose from, so they get a lower box without an
// answer line.
static bool PromptTakesText() { return App.prompt != PromptNewMap && App.prompt != PromptUnsaved && App.prompt != PromptRecover; }

static void DrawPrompt() {
    const char* title = PromptTitle();
    int w = EditorTextWidth(title) + 24;
    if (w < 520) w = 520;
    int x, y;
    DrawBox(w, PromptTakesText() ? 64 : 38, &x, &y);
    DrawEditorText(App.window, x + 12, y + 8, title);
    if (!PromptTakesText()) return;
    // The cursor blinks every 20 frames. A space takes its place while it is off, so the length
    // stays the same and a long answer does not jump.
    std::string shown = App.answer + (App.frames / 20 % 2 ? "_" : " ");
    size_t fits = (size_t)((w - 24) / GlyphAdvance);
    // Only the end of a long answer is shown, where the typing goes on: a box 520 wide has room
    // for 45 characters, cursor included.
    if (shown.size() > fits) shown = shown.substr(shown.size() - fits);
    DrawEditorText(App.window, x + 12, y + 34, shown.c_str());
}

void DrawEditor() {
    DrawMapView();
    DrawPanel();
    DrawStatusLine();
    if (App.helpShown) DrawHelp();
    // Drawn last, so that a question lies over the help when both are up.
    if (App.prompt != NoPrompt) DrawPrompt();
}
