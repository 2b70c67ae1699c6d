// The side panel's buttons: the tools, the paints, the 44 tiles, the brush, the actions, and
// the overview of the whole map with the view marked on it.
#pragma once

// What a panel button does.
enum PanelButtonKind { ButtonTool, ButtonPaint, ButtonTile, ButtonBrushSmaller, ButtonBrushLarger, ButtonTestPlay,
                       ButtonSave, ButtonHelp, ButtonNew, ButtonOpen };

// One button: its box in the window, what it does and its label.
struct PanelButton {
    int x, y, w, h;  // the box, in window pixels
    int kind;   // PanelButtonKind
    int value;  // the tool, paint or tile
    const char* label;
};

// The palette's tiles are this many pixels a side.
const int TileThumbSize = 25;
// The most buttons the panel has.
const int MaxPanelButtons = 80;

extern PanelButton PanelButtons[MaxPanelButtons];
extern int PanelButtonCount;
// The overview's box in the window, and its pixels a cell.
extern int OverviewX, OverviewY, OverviewCellPx;

// The labels of the tools and the paints, in their enums' order.
extern const char* const ToolLabels[];
extern const char* const PaintLabels[];

// Lays the panel out with its left edge at x, from y down, in a window h high.
void LayOutPanel(int x, int y, int h);
// The button under a window point, or null.
const PanelButton* PanelButtonAt(int x, int y);
// Whether a window point lies on the overview; if so, the world point it shows.
bool OverviewPoint(int x, int y, float* wx, float* wy);
// Presses a button: switches the tool, the paint or the tile, or starts its action.
void PressPanelButton(const PanelButton& button, bool right);
