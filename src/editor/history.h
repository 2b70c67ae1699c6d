// Undo and redo: every change to the map as one step (a stroke, a fill, a paste), kept for
// as long as the map is open, up to a thousand steps back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/tiling.h"

// One cell a step changed.
struct CellChange {
    uint16_t cell;  // x * GridCells + y
    uint8_t before, after;
};

// The steps that can be undone (before Cursor) and redone (from it).
struct EditHistory {
    std::vector<std::vector<CellChange>> steps;
    size_t cursor;
};

// The most steps kept; the oldest go first.
const size_t HistoryDepth = 1000;

// Forgets every step.
void ClearHistory(EditHistory& history);
// Keeps the change from one grid to the other as a step (nothing when they are the same),
// dropping the steps that could have been redone; true when a step was kept.
bool RecordStep(EditHistory& history, const TileGrid& before, const TileGrid& after);
// Takes the grid back one step; false when there is none.
bool UndoStep(EditHistory& history, TileGrid& grid);
// Does the step undone last again; false when there is none.
bool RedoStep(EditHistory& history, TileGrid& grid);
