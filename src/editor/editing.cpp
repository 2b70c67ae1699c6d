/*
 * Turns presses, moves and releases at world points into changes of the one shared Editing state.
 * EditorPress saves the grid, EditorMove extends the stroke or its preview, and EditorRelease lays
 * what is left to lay and records the difference from the saved grid as one undo step. Brush
 * strokes, fills, doorways and moved selections change the grid while the button is down; lines,
 * rectangles, buildings, inner walls and bridges wait for the release. Cut, delete and paste need
 * no press and record their steps through AsOneStep.
 */
#include "editor/editing.h"

#include <algorithm>
#include <cmath>

#include "editor/tile_facts.h"

EditingState Editing = {};

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void StartEditing(const TileGrid& grid) {
    Editing.grid = grid;
    ClearHistory(Editing.history);
    Editing.pressed = Editing.selected = Editing.moving = false;
    ClearMask(Editing.preview, GridCells);
    // Editing begins zeroed, so the first map would otherwise open with a brush of 0; later maps
    // keep the brush in hand.
    if (Editing.brush < 1) Editing.brush = 1;
    Editing.revision++;
}

bool PaintOnCorners() { return Editing.paint == PaintWaterKind && Editing.tool != ToolFill; }

// The point under (wx, wy) in the grid the paint is laid on: the cell, or the nearest corner.
static void PointAt(float wx, float wy, int& x, int& y) {
    // Selecting works in cells whatever the paint. With 50 pixels a cell, wx = 130 is 2.6 cells
    // in: the nearest corner is 3, the cell is 2. Points off the map are held to its edge.
    if (PaintOnCorners() && Editing.tool != ToolSelect) {
        x = Clamp((int)lroundf(wx / CellPixels), 0, GridCorners - 1);
        y = Clamp((int)lroundf(wy / CellPixels), 0, GridCorners - 1);
    } else {
        x = Clamp((int)floorf(wx / CellPixels), 0, GridCells - 1);
        y = Clamp((int)floorf(wy / CellPixels), 0, GridCells - 1);
    }
}

static void CellAt(float wx, float wy, int& x, int& y) {
    x = Clamp((int)floorf(wx / CellPixels), 0, GridCells - 1);
    y = Clamp((int)floorf(wy / CellPixels), 0, GridCells - 1);
}

// Lays the paint in the marked shape (cells, or corners for water).
static void LayShape(const ShapeMask& shape) {
    static CellPaint paint;
    static ShapeMask corners;
    if (Editing.paint == PaintWaterKind) {
        const ShapeMask* on = &shape;
        // A water fill arrives as a mask of cells, so the corners of those cells are marked first;
        // water from the other tools is on corners already.
        if (shape.size == GridCells) {
            MarkCornersOfCells(corners, shape);
            on = &corners;
        }
        static CornerPaint water;
        for (int x = 0; x < GridCorners; x++)
            for (int y = 0; y < GridCorners; y++) water.marked[x][y] = on->on[x][y];
        PaintWater(Editing.grid, water, !Editing.erasing);
        return;
    }
    int tile = Editing.erasing ? TileGrass : Editing.paint == PaintExactKind ? Editing.exactTile : Editing.landTile;
    // Only marked cells are written below, so what the last call left in the static paint has to
    // go first.
    ClearCellPaint(paint);
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++)
            if (shape.on[x][y]) paint.tile[x][y] = (uint8_t)tile;
    if (Editing.paint == PaintExactKind) LayTiles(Editing.grid, paint);
    else PaintLand(Editing.grid, paint);
}

// These paints are laid from a mask of marked points; the others hand the ends of the drag to
// functions of their own or, for doorways, act on the press.
static bool MaskPaint() { return Editing.paint == PaintLandKind || Editing.paint == PaintWaterKind || Editing.paint == PaintExactKind; }

// The shape a drag from the press to (x, y) makes with the current tool, into the preview.
static void ShapeTo(int x, int y) {
    ShapeMask& m = Editing.preview;
    ClearMask(m, PaintOnCorners() ? GridCorners : GridCells);
    int x0 = Editing.startX, y0 = Editing.startY;
    if (Editing.paint == PaintBuildingKind || Editing.tool == ToolSelect) MarkRect(m, x0, y0, x, y, true, 1);
    else if (Editing.paint == PaintInnerWallKind || Editing.paint == PaintBridgeKind) {
        // Inner walls and bridges are shown straight along the longer side of the drag, along x
        // when the sides are equal: (10,10) to (17,13) gives 7 against 3, so the line ends at
        // (17,10).
        bool alongRow = abs(x - x0) >= abs(y - y0);
        MarkLine(m, x0, y0, alongRow ? x : x0, alongRow ? y0 : y, 1);
    } else if (Editing.tool == ToolLine) MarkLine(m, x0, y0, x, y, Editing.brush);
    else if (Editing.tool == ToolRect || Editing.tool == ToolOutline) MarkRect(m, x0, y0, x, y, Editing.tool == ToolRect, Editing.brush);
}

static void BrushTo(int x, int y) {
    static ShapeMask stroke;
    ClearMask(stroke, PaintOnCorners() ? GridCorners : GridCells);
    // Starting at the last point closes the gaps a fast pointer leaves between two events. On the
    // press both ends are the same, which makes a single dab.
    MarkLine(stroke, Editing.lastX, Editing.lastY, x, y, Editing.brush);
    LayShape(stroke);
    Editing.revision++;
}

// The side of its cell that the world point is nearest to.
static int NearestSide(float wx, float wy, int x, int y) {
    float fx = wx - x * CellPixels, fy = wy - y * CellPixels;
    // In the order of the sides below. At fx = 45, fy = 20 they are 20, 30, 45 and 5, so the east
    // side wins; on a tie the earlier one stays.
    float distances[4] = {fy, CellPixels - fy, fx, CellPixels - fx};
    static const int sides[4] = {SideN, SideS, SideW, SideE};
    int best = 0;
    for (int k = 1; k < 4; k++)
        if (distances[k] < distances[best]) best = k;
    return sides[best];
}

// A doorway in the wall nearest the point: the cell's own wall, or its neighbour's across it.
static void ToggleNearestDoorway(float wx, float wy) {
    int x, y;
    CellAt(wx, wy, x, y);
    int side = NearestSide(wx, wy, x, y);
    if (ToggleDoorway(Editing.grid, x, y, side)) return;
    // Tried when the first toggle returns false: the east side of (4,7) is the west side of (5,7).
    int nx = x + (side == SideE) - (side == SideW), ny = y + (side == SideS) - (side == SideN);
    int facing = side == SideN ? SideS : side == SideS ? SideN : side == SideW ? SideE : SideW;
    ToggleDoorway(Editing.grid, nx, ny, facing);
}

static bool InSelection(int x, int y) {
    return Editing.selected && x >= std::min(Editing.selX0, Editing.selX1) && x <= std::max(Editing.selX0, Editing.selX1) &&
           y >= std::min(Editing.selY0, Editing.selY1) && y <= std::max(Editing.selY0, Editing.selY1);
}

static void StartMove(int x, int y) {
    Editing.moving = true;
    Editing.moveX = x, Editing.moveY = y;
    CutCells(Editing.moveClip, Editing.grid, Editing.selX0, Editing.selY0, Editing.selX1, Editing.selY1);
    // Copied after the cut, so the base has the hole in it. The uncut grid is already in
    // strokeBefore, so the cut and the pastes that follow undo as one step.
    Editing.moveBase = Editing.grid;
}

static void MoveTo(int x, int y) {
    // The block keeps its offset to the pointer: left edge 10, picked up at 12, pointer at 15
    // gives 13. Pasting onto the base each time brings back whatever the cells covered on the way.
    int left = std::min(Editing.selX0, Editing.selX1) + x - Editing.moveX;
    int top = std::min(Editing.selY0, Editing.selY1) + y - Editing.moveY;
    Editing.grid = Editing.moveBase;
    PasteClip(Editing.moveClip, Editing.grid, left, top);
    Editing.revision++;
}

static void EndMove(int x, int y) {
    int dx = x - Editing.moveX, dy = y - Editing.moveY;
    // The near corner comes first, since the far one is measured from it by the clip's size: a
    // clip 5 wide whose left edge goes from 10 to 13 ends at 17.
    Editing.selX0 = Clamp(std::min(Editing.selX0, Editing.selX1) + dx, 0, GridCells - 1);
    Editing.selY0 = Clamp(std::min(Editing.selY0, Editing.selY1) + dy, 0, GridCells - 1);
    Editing.selX1 = Clamp(Editing.selX0 + Editing.moveClip.w - 1, 0, GridCells - 1);
    Editing.selY1 = Clamp(Editing.selY0 + Editing.moveClip.h - 1, 0, GridCells - 1);
    Editing.moving = false;
}

void EditorPress(float wx, float wy, bool erase) {
    if (Editing.pressed) return;
    int x, y;
    PointAt(wx, wy, x, y);
    Editing.pressed = true;
    Editing.erasing = erase;
    Editing.startX = Editing.lastX = x, Editing.startY = Editing.lastY = y;
    // Must come before the branches below, which may change the grid at once; EditorRelease
    // compares against it.
    Editing.strokeBefore = Editing.grid;
    if (Editing.tool == ToolSelect) {
        if (!erase && InSelection(x, y)) StartMove(x, y);
        else Editing.selected = false;
        ShapeTo(x, y);
        return;
    }
    if (Editing.paint == PaintDoorKind) {
        ToggleNearestDoorway(wx, wy);
        Editing.revision++;
    } else if (MaskPaint() && Editing.tool == ToolBrush) {
        BrushTo(x, y);
    } else if (MaskPaint() && Editing.tool == ToolFill) {
        // EditorMove marked this region while no button was down; the press lays it as it stands.
        LayShape(Editing.preview);
        Editing.revision++;
    } else {
        ShapeTo(x, y);
    }
}

void EditorMove(float wx, float wy) {
    int x, y;
    PointAt(wx, wy, x, y);
    if (!Editing.pressed) {
        if (MaskPaint() && Editing.tool == ToolFill) MarkRegion(Editing.preview, Editing.grid, x, y);
        else ClearMask(Editing.preview, GridCells);
        return;
    }
    if (x == Editing.lastX && y == Editing.lastY) return;
    if (Editing.moving) MoveTo(x, y);
    else if (MaskPaint() && Editing.tool == ToolBrush) BrushTo(x, y);
    else if (Editing.paint != PaintDoorKind && Editing.tool != ToolFill) ShapeTo(x, y);
    Editing.lastX = x, Editing.lastY = y;
}

// Lays the shape of a drag that ends at (x, y).
static void LayDrag(int x, int y) {
    int x0 = Editing.startX, y0 = Editing.startY;
    if (Editing.paint == PaintBuildingKind && !Editing.erasing) PaintBuilding(Editing.grid, x0, y0, x, y);
    else if (Editing.paint == PaintInnerWallKind) DrawInnerWall(Editing.grid, x0, y0, x, y, !Editing.erasing);
    else if (Editing.paint == PaintBridgeKind && !Editing.erasing) LayBridge(Editing.grid, x0, y0, x, y);
    else if (Editing.paint == PaintBridgeKind) RemoveBridge(Editing.grid, x0, y0, x, y);
    else if (Editing.paint == PaintBuildingKind) {
        static ShapeMask area;
        ClearMask(area, GridCells);
        MarkRect(area, x0, y0, x, y, true, 1);
        // Erasing with the building paint lays grass over the whole rectangle. LayShape chooses by
        // Editing.paint, so the paint is switched to land for the call and put back after it.
        int paint = Editing.paint;
        Editing.paint = PaintLandKind;
        LayShape(area);
        Editing.paint = paint;
    } else {
        LayShape(Editing.preview);
    }
    Editing.revision++;
}

void EditorRelease(float wx, float wy) {
    if (!Editing.pressed) return;
    int x, y;
    PointAt(wx, wy, x, y);
    // Runs while pressed is still set, so the stroke or the preview reaches the release point
    // before anything is laid or recorded.
    EditorMove(wx, wy);
    Editing.pressed = false;
    if (Editing.tool == ToolSelect) {
        if (Editing.moving) EndMove(x, y);
        else if (!Editing.erasing) {
            Editing.selected = true;
            Editing.selX0 = Editing.startX, Editing.selY0 = Editing.startY, Editing.selX1 = x, Editing.selY1 = y;
        }
    } else if (Editing.paint != PaintDoorKind && (!MaskPaint() || Editing.tool == ToolLine || Editing.tool == ToolRect ||
                                                 Editing.tool == ToolOutline)) {
        LayDrag(x, y);
    }
    ClearMask(Editing.preview, GridCells);
    // Nothing is kept when the grids are equal, so making a selection leaves the undo steps alone.
    RecordStep(Editing.history, Editing.strokeBefore, Editing.grid);
}

bool EditorUndo() {
    // An undo in mid-drag would change the grid under the stroke, and the step recorded on release
    // would mix the two.
    if (Editing.pressed || !UndoStep(Editing.history, Editing.grid)) return false;
    Editing.revision++;
    return true;
}

bool EditorRedo() {
    if (Editing.pressed || !RedoStep(Editing.history, Editing.grid)) return false;
    Editing.revision++;
    return true;
}

bool EditorCopy() {
    if (!Editing.selected) return false;
    CopyCells(Editing.clip, Editing.grid, Editing.selX0, Editing.selY0, Editing.selX1, Editing.selY1);
    return true;
}

// Runs one change of the grid as a step of its own.
template <typename Change>
static void AsOneStep(Change change) {
    TileGrid before = Editing.grid;
    change();
    if (RecordStep(Editing.history, before, Editing.grid)) Editing.revision++;
}

bool EditorCut() {
    if (!Editing.selected || Editing.pressed) return false;
    AsOneStep([] { CutCells(Editing.clip, Editing.grid, Editing.selX0, Editing.selY0, Editing.selX1, Editing.selY1); });
    return true;
}

bool EditorDeleteSelection() {
    if (!Editing.selected || Editing.pressed) return false;
    // A clip of its own, so deleting leaves the copied cells ready for pasting.
    static TileClip dropped;
    AsOneStep([] { CutCells(dropped, Editing.grid, Editing.selX0, Editing.selY0, Editing.selX1, Editing.selY1); });
    return true;
}

bool EditorPaste(float wx, float wy) {
    if (Editing.clip.w <= 0 || Editing.pressed) return false;
    int x, y;
    CellAt(wx, wy, x, y);
    AsOneStep([x, y] { PasteClip(Editing.clip, Editing.grid, x, y); });
    Editing.selected = true;
    Editing.selX0 = x, Editing.selY0 = y;
    // The selection stops at the map's edge: 5 cells pasted 3 from the end select the last 3.
    Editing.selX1 = std::min(x + Editing.clip.w, GridCells) - 1, Editing.selY1 = std::min(y + Editing.clip.h, GridCells) - 1;
    return true;
}

void EditorSelectAll() {
    Editing.selected = true;
    Editing.selX0 = Editing.selY0 = 0;
    Editing.selX1 = Editing.selY1 = GridCells - 1;
}

void EditorSelectNone() { Editing.selected = false; }

void EditorPickTile(float wx, float wy) {
    int x, y;
    CellAt(wx, wy, x, y);
    int t = Editing.grid.tile[x][y];
    // A tile with neither water corners nor wall sides counts as land; the rest are picked to be
    // laid exactly.
    bool land = !TileWaterCorners(t) && !TileWallSides(t);
    Editing.paint = land ? PaintLandKind : PaintExactKind;
    if (land) Editing.landTile = t;
    else Editing.exactTile = t;
}
