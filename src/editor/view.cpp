/*
 * Converts between window pixels and world pixels through one shared View, with cellPx giving the
 * scale and worldX and worldY the origin. Panning, zooming and centring rewrite those fields and
 * end in KeepOnMap, which clamps the view's middle to the map. The scale is worked out afresh from
 * cellPx on each call, so it changes as soon as cellPx does.
 */
#include "editor/view.h"

#include <cmath>

#include "editor/editing.h"

EditorView View = {0, 0, 640, 480, 10, 0, 0};

const int ZoomSteps[] = {3, 4, 5, 6, 7, 8, 10, 12, 16, 20, 25, 32, 40, 50, 64, 80, 100};
const int ZoomStepCount = sizeof ZoomSteps / sizeof ZoomSteps[0];

static const float WorldSize = GridCells * CellPixels;

static float Scale() { return (float)View.cellPx / CellPixels; }

// Keeps some of the map in view: the view's middle stays on the map.
static void KeepOnMap() {
    float halfW = View.w / 2 / Scale(), halfH = View.h / 2 / Scale();
    float cx = View.worldX + halfW, cy = View.worldY + halfH;
    cx = cx < 0 ? 0 : cx > WorldSize ? WorldSize : cx;
    cy = cy < 0 ? 0 : cy > WorldSize ? WorldSize : cy;
    View.worldX = cx - halfW, View.worldY = cy - halfH;
}

void CentreViewOn(float wx, float wy) {
    View.worldX = wx - View.w / 2 / Scale();
    View.worldY = wy - View.h / 2 / Scale();
    KeepOnMap();
}

void PlaceView(int x, int y, int w, int h) {
    // The middle is read before the box changes, as it depends on the old width and height.
    float cx = View.worldX + View.w / 2 / Scale(), cy = View.worldY + View.h / 2 / Scale();
    View.x = x, View.y = y, View.w = w > 1 ? w : 1, View.h = h > 1 ? h : 1;
    CentreViewOn(cx, cy);
}

int WholeMapZoom() {
    // Tries the largest step first: a 640 by 480 view gets 4, as 5 needs 500 pixels of height.
    for (int k = ZoomStepCount - 1; k >= 0; k--)
        if (ZoomSteps[k] * GridCells <= View.w && ZoomSteps[k] * GridCells <= View.h) return ZoomSteps[k];
    return ZoomSteps[0];
}

void ViewWholeMap() {
    View.cellPx = WholeMapZoom();
    CentreViewOn(WorldSize / 2, WorldSize / 2);
}

void ZoomViewAt(int steps, int windowX, int windowY) {
    int k = 0;
    while (k < ZoomStepCount - 1 && ZoomSteps[k] < View.cellPx) k++;
    k += steps;
    k = k < 0 ? 0 : k >= ZoomStepCount ? ZoomStepCount - 1 : k;
    float wx, wy;
    // Taken at the old scale, before cellPx changes; the new origin then puts this point back
    // under the same window pixel, unless KeepOnMap shifts it.
    WindowToWorld(windowX, windowY, &wx, &wy);
    View.cellPx = ZoomSteps[k];
    View.worldX = wx - (windowX - View.x) / Scale();
    View.worldY = wy - (windowY - View.y) / Scale();
    KeepOnMap();
}

void PanView(int dx, int dy) {
    View.worldX += dx / Scale();
    View.worldY += dy / Scale();
    KeepOnMap();
}

void WindowToWorld(int windowX, int windowY, float* wx, float* wy) {
    *wx = View.worldX + (windowX - View.x) / Scale();
    *wy = View.worldY + (windowY - View.y) / Scale();
}

// Rounds down so that points just left of or above the view stay outside it: -0.5 becomes -1,
// where a plain cast gives 0.
void WorldToWindow(float wx, float wy, int* windowX, int* windowY) {
    *windowX = View.x + (int)floorf((wx - View.worldX) * Scale());
    *windowY = View.y + (int)floorf((wy - View.worldY) * Scale());
}

bool InView(int windowX, int windowY) {
    return windowX >= View.x && windowY >= View.y && windowX < View.x + View.w && windowY < View.y + View.h;
}
