/*
 * Hashes whole-numbered lattice corners to fixed values and blends the four corners around a
 * point; no state is kept, so the same arguments give the same result in any call order.
 */
#include "maps/noise.h"

#include <cmath>

uint32_t Hash3(int x, int y, int seed) {
    uint32_t h = (uint32_t)x * 0x8da6b343u ^ (uint32_t)y * 0xd8163841u ^ (uint32_t)seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the result cannot round up to 1.
float HashUnit(int x, int y, int seed) { return (Hash3(x, y, seed) >> 8) / 16777216.0f; }

static float Smooth(float t) { return t * t * (3 - 2 * t); }

float PeriodicNoise(float x, float y, int cell, int period, int seed) {
    int n = period / cell;
    float gx = x / cell, gy = y / cell;
    int x0 = (int)floorf(gx), y0 = (int)floorf(gy);
    float tx = Smooth(gx - x0), ty = Smooth(gy - y0);
    // The second modulo handles negative cells: with n = 4, x0 = -1 gives -1, then 3.
    int ax = ((x0 % n) + n) % n, ay = ((y0 % n) + n) % n;
    int bx = (ax + 1) % n, by = (ay + 1) % n;
    float top = HashUnit(ax, ay, seed) + (HashUnit(bx, ay, seed) - HashUnit(ax, ay, seed)) * tx;
    float bottom = HashUnit(ax, by, seed) + (HashUnit(bx, by, seed) - HashUnit(ax, by, seed)) * tx;
    return top + (bottom - top) * ty;
}
