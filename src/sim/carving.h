// Cutting holes into the wall rectangles.
#pragma once

// Removes from every wall rectangle the part the given rectangle covers, keeping the pieces around it.
void CarveWalls(float x, float y, float width, float height);
// Does the same for the walls of one cell only.
void CarveCell(int cx, int cy, float x, float y, float width, float height);
