// Where the map lies in the editor's window: the zoom (screen pixels a cell), the world point
// at the view's top-left corner, and the view's box in the window.
#pragma once

// The view's place in the window and on the map.
struct EditorView {
    int x, y, w, h;         // the view's box in the window
    int cellPx;             // screen pixels a cell is drawn at, one of ZoomSteps
    float worldX, worldY;   // the world pixel at the view's top-left corner
};

extern EditorView View;

// The cell sizes the zoom steps through, smallest first: twice a tile's size at the top.
extern const int ZoomSteps[];
extern const int ZoomStepCount;

// Puts the view in a box of the window, keeping the world point at its middle.
void PlaceView(int x, int y, int w, int h);
// The smallest zoom step at which the whole map is in view, or the smallest step there is.
int WholeMapZoom();
// Zooms to the whole map, centred.
void ViewWholeMap();
// One zoom step in (+1) or out (-1), keeping the world point under the window point still.
void ZoomViewAt(int steps, int windowX, int windowY);
// Moves the view by screen pixels.
void PanView(int dx, int dy);
// Centres the view on a world point.
void CentreViewOn(float wx, float wy);
// The world point under a window point, and the window point of a world point.
void WindowToWorld(int windowX, int windowY, float* wx, float* wy);
void WorldToWindow(float wx, float wy, int* windowX, int* windowY);
// Whether a window point lies in the view.
bool InView(int windowX, int windowY);
