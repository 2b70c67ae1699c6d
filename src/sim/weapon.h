// The weapon: instant shots along a line, hits, wall cuts and the traces the renderer draws.
#pragma once

struct ShotTrace {
    int startX, startY, endX, endY;  // world pixels, muzzle to the line's last point
};

struct ShotTraceList {
    int count;
    ShotTrace* traces[10];
};

extern ShotTraceList ShotTraces;  // the shots fired in the current frame

// Drops last frame's traces, runs the reload and fires when the button is down and the weapon ready.
void FireWeapon(bool fire);
