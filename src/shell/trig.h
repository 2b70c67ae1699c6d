// Sine, cosine and arc tangent for the simulation, the renderer and the bot.
#pragma once
#include <cmath>

// Computed in double and rounded once to float. The float functions of two C libraries
// disagree in the last bit for about one angle in a hundred, enough for the same seed and
// input to play a different game; the double ones round to the same float on every library
// the game is built with.

// Sine of an angle in radians.
inline float SinF(float angle) { return (float)std::sin((double)angle); }
// Cosine of an angle in radians.
inline float CosF(float angle) { return (float)std::cos((double)angle); }
// The angle of the point (x, y) seen from the origin, as atan2 gives it.
inline float Atan2F(float y, float x) { return (float)std::atan2((double)y, (double)x); }
