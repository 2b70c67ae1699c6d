/*
 * Lays the side panel out as one list of boxes, which then serves both to find the button under a
 * point and to say what a press does. LayOutPanel has to run before PanelButtonAt or OverviewPoint
 * can answer, and again when the window's size changes, since both read what it left in the
 * globals. A press changes Editing or App directly, or hands over to the session or to test play.
 */
#include "editor/panel.h"

#include "editor/app.h"
#include "editor/editing.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "editor/tile_facts.h"

PanelButton PanelButtons[MaxPanelButtons];
int PanelButtonCount = 0;
int OverviewX = 0, OverviewY = 0, OverviewCellPx = 2;

const char* const ToolLabels[] = {"Brush", "Line", "Rectangle", "Outline", "Fill", "Select"};
const char* const PaintLabels[] = {"Land", "Water", "Building", "Doorway", "Inner wall", "Bridge", "Any tile"};

static void Add(int x, int y, int w, int h, int kind, int value, const char* label) {
    // Once the list is full a further button is silently dropped, so MaxPanelButtons must keep
    // ahead of the palette.
    if (PanelButtonCount < MaxPanelButtons) PanelButtons[PanelButtonCount++] = {x, y, w, h, kind, value, label};
}

static const int TilePitch = 28;

void LayOutPanel(int x, int y, int h) {
    // Starts the list again, so that a second layout replaces the buttons instead of adding to
    // them.
    PanelButtonCount = 0;
    int left = x + 4, half = (PanelWidth - 12) / 2;
    for (int k = 0; k < ToolCount; k++) Add(left + (k % 2) * (half + 4), y + 4 + (k / 2) * 25, half, 23, ButtonTool, k, ToolLabels[k]);
    // Six tools, two abreast, take 3 rows of 25 pixels, and the seven paints below take 4. A tool
    // or paint that starts another row needs the row count here raised too, or the next group
    // overlaps it.
    y += 4 + 3 * 25 + 6;
    for (int k = 0; k < PaintKindCount; k++) Add(left + (k % 2) * (half + 4), y + (k / 2) * 25, half, 23, ButtonPaint, k, PaintLabels[k]);
    y += 4 * 25 + 4;
    for (int t = 0; t < TileCount; t++) Add(left + (t % 8) * TilePitch, y + (t / 8) * TilePitch, TileThumbSize, TileThumbSize, ButtonTile, t, "");
    y += 6 * TilePitch + 4;
    Add(left + 110, y, 40, 23, ButtonBrushSmaller, 0, "-");
    Add(left + 156, y, 40, 23, ButtonBrushLarger, 0, "+");
    y += 27;
    Add(left, y, half, 23, ButtonTestPlay, 0, "Test play");
    Add(left + half + 4, y, half, 23, ButtonSave, 0, "Save");
    y += 25;
    Add(left, y, half, 23, ButtonNew, 0, "New");
    Add(left + half + 4, y, half, 23, ButtonOpen, 0, "Open");
    y += 25;
    Add(left, y, half, 23, ButtonHelp, 0, "Help F1");
    y += 29;
    int room = h - y - 4;
    // The 100 cells need 200 pixels of height at 2 pixels a cell; with 199 left under the buttons
    // the overview drops to 1.
    OverviewCellPx = room >= 200 ? 2 : 1;
    OverviewX = x + (PanelWidth - 100 * OverviewCellPx) / 2;
    OverviewY = y;
}

const PanelButton* PanelButtonAt(int x, int y) {
    for (int k = 0; k < PanelButtonCount; k++) {
        const PanelButton& b = PanelButtons[k];
        if (x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h) return &b;
    }
    return nullptr;
}

bool OverviewPoint(int x, int y, float* wx, float* wy) {
    int size = 100 * OverviewCellPx;
    // Outside the overview wx and wy are left as they were. Inside, the added half aims at the
    // middle of the pixel: at 2 pixels a cell the first column gives a quarter of a cell.
    if (x < OverviewX || y < OverviewY || x >= OverviewX + size || y >= OverviewY + size) return false;
    *wx = (x - OverviewX + 0.5f) * CellPixels / OverviewCellPx;
    *wy = (y - OverviewY + 0.5f) * CellPixels / OverviewCellPx;
    return true;
}

// A tile picked from the palette: land tiles are laid as land, the rest exactly.
static void PickPaletteTile(int t, bool exactly) {
    bool land = !TileWaterCorners(t) && !TileWallSides(t);
    if (land && !exactly) {
        Editing.paint = PaintLandKind;
        Editing.landTile = t;
    } else {
        // A right press comes here even for a land tile, which is then laid exactly as picked.
        Editing.paint = PaintExactKind;
        Editing.exactTile = t;
    }
}

void PressPanelButton(const PanelButton& b, bool right) {
    switch (b.kind) {
    case ButtonTool: Editing.tool = b.value; break;
    case ButtonPaint: Editing.paint = b.value; break;
    case ButtonTile: PickPaletteTile(b.value, right); break;
    case ButtonBrushSmaller: Editing.brush = Editing.brush > 1 ? Editing.brush - 1 : 1; break;
    case ButtonBrushLarger: Editing.brush = Editing.brush < MaxBrush ? Editing.brush + 1 : MaxBrush; break;
    case ButtonTestPlay: StartTestPlay(); break;
    case ButtonSave: SaveMap(); break;
    case ButtonNew: AskForNewMap(); break;
    case ButtonOpen: AskToOpen(); break;
    case ButtonHelp: App.helpShown = !App.helpShown; break;
    default: break;
    }
}
