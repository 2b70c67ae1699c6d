// Repeatable pseudo-random numbers and smooth noise, so every run paints the same pictures.
#pragma once
#include <cstdint>

// A well-mixed 32-bit hash of three integers.
uint32_t Hash3(int x, int y, int seed);
// Hash3 as a number from 0 up to (not including) 1.
float HashUnit(int x, int y, int seed);
// Smooth value noise from 0 to 1 with lattice spacing cell, repeating every period pixels
// in x and y (period a multiple of cell), so tiles painted with it join without seams.
float PeriodicNoise(float x, float y, int cell, int period, int seed);
