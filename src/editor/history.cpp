/*
 * Keeps undo steps as lists of changed cells with their tiles before and after, and a cursor that
 * divides the steps to undo from those to redo.
 */
#include "editor/history.h"

void ClearHistory(EditHistory& history) {
    history.steps.clear();
    history.cursor = 0;
}

bool RecordStep(EditHistory& history, const TileGrid& before, const TileGrid& after) {
    std::vector<CellChange> step;
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++)
            if (before.tile[x][y] != after.tile[x][y])
                step.push_back({(uint16_t)(x * GridCells + y), before.tile[x][y], after.tile[x][y]});
    if (step.empty()) return false;
    // Recording after an undo drops the steps ahead: with 5 steps and the cursor at 3, two go and
    // the new one is the fourth. An empty step has returned already and leaves them.
    history.steps.resize(history.cursor);
    history.steps.push_back(step);
    if (history.steps.size() > HistoryDepth) history.steps.erase(history.steps.begin());
    history.cursor = history.steps.size();
    return true;
}

bool UndoStep(EditHistory& history, TileGrid& grid) {
    if (history.cursor == 0) return false;
    for (const CellChange& c : history.steps[--history.cursor]) grid.tile[c.cell / GridCells][c.cell % GridCells] = c.before;
    return true;
}

bool RedoStep(EditHistory& history, TileGrid& grid) {
    if (history.cursor >= history.steps.size()) return false;
    for (const CellChange& c : history.steps[history.cursor++]) grid.tile[c.cell / GridCells][c.cell % GridCells] = c.after;
    return true;
}
