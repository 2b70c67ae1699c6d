// The map being edited and what the mapper does to it, in world pixels: the tools, the paint,
// the selection, undo and redo. The screen turns the mouse and keys into these calls.
#pragma once

#include "editor/clipboard.h"
#include "editor/history.h"
#include "editor/shapes.h"
#include "editor/tiling.h"

// The shape a press and drag lays paint in.
enum EditorTool { ToolBrush, ToolLine, ToolRect, ToolOutline, ToolFill, ToolSelect, ToolCount };
// What is laid: a land tile with the water drained round it, water on corners, a building
// rectangle, a doorway, an inner wall, a bridge, or any tile exactly as it is.
enum PaintKind { PaintLandKind, PaintWaterKind, PaintBuildingKind, PaintDoorKind, PaintInnerWallKind, PaintBridgeKind, PaintExactKind, PaintKindCount };

// The world's pixels per cell.
const int CellPixels = 50;
// The largest brush, in cells (or corners).
const int MaxBrush = 9;

// The map being edited and the state of the mapper's hands on it.
struct EditingState {
    TileGrid grid;         // the map's tiles
    EditHistory history;   // its undo steps
    int tool, paint;       // an EditorTool and a PaintKind
    int landTile, exactTile;  // the tile PaintLandKind and PaintExactKind lay
    int brush;                // the brush's side, 1 to MaxBrush
    int revision;             // counts every change to the grid, undo and redo included
    // The press being dragged: its button (erasing with the right one) and its points.
    bool pressed, erasing;
    int startX, startY, lastX, lastY;
    TileGrid strokeBefore;  // the grid as the press found it: the step's start
    // The selection, in cells, inclusive; moving drags its cells with the mouse.
    bool selected, moving;
    int selX0, selY0, selX1, selY1;
    int moveX, moveY;  // the cell the move was picked up at
    TileClip clip, moveClip;  // what was copied; the cells being moved
    TileGrid moveBase;        // the grid with the moved cells cut out, pasted on again each move
    // What the press would lay, for the screen to show: the line, the rectangle, the fill.
    ShapeMask preview;
};

extern EditingState Editing;

// Starts editing a map: its tiles, an empty history, nothing selected. The tool and paint stay.
void StartEditing(const TileGrid& grid);
// Whether the paint is laid on cell corners (water) rather than on cells.
bool PaintOnCorners();
// The mouse button goes down at world point (wx, wy); erase for the right button.
void EditorPress(float wx, float wy, bool erase);
// The mouse moves to (wx, wy), pressed or not (a fill's region follows the pointer).
void EditorMove(float wx, float wy);
// The button comes up at (wx, wy): the shape is laid and the stroke becomes one step.
void EditorRelease(float wx, float wy);
// Takes back the last step (or does again the last one undone); false when there is none.
bool EditorUndo();
bool EditorRedo();
// The selection copied, cut (grass left, joined round), deleted, or the copy pasted with its
// top-left cell at the world point (and selected there).
bool EditorCopy();
bool EditorCut();
bool EditorDeleteSelection();
bool EditorPaste(float wx, float wy);
// Selects the whole map, or nothing.
void EditorSelectAll();
void EditorSelectNone();
// Picks the tile under the world point as the paint (land tiles as land, others exactly).
void EditorPickTile(float wx, float wy);
