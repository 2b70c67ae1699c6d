// What a world is: hashes of it and of what decides a game's course, and its zombies counted.
// Recording, verification and the tools all judge a game by these.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/hashing.h"


// A hash of every actor and terrain rectangle in walking order: what the world is now.
uint64_t WorldHash();
// A quicker hash for the way, cheap enough for any frame: every actor, and how many terrain
// rectangles each cell holds (a carved wall changes that).
uint64_t QuickWorldHash();
// The zombies in the world now.
int CountZombies();
// The identity of the map played (its rows, the masks and the simulation's identity): what
// decides a game's course.
uint64_t CourseHash();
