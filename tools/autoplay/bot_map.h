// What the bot knows of the map: where a body fits, the buildings worth holding, walking routes
// round crowds, and how open the ground is. Surveyed once per game on a grid of 10 pixel cells.
#pragma once

// A zombie as the bot sees it.
struct Seen {
    float x, y, health;
};

// A building the bot can hold: walls all round and few, narrow doors.
struct Shelter {
    float x, y;     // where to stand: clear of the walls, in sight of a door, far from it
    int exitCells;  // how wide its doors to the outside are, in grid cells
    int cells;      // how big it is inside, in grid cells
};

enum { MaxShelters = 64 };

extern Shelter Shelters[MaxShelters];
extern int ShelterCount;

// Surveys the terrain of the new game: free cells, walls, inside and outside, openness, shelters.
void SurveyMap();
// Makes walking near these zombies costly for the routes made after; no zombies clears it.
void MarkCrowd(const Seen* zombies, int count);
// Works out walking distances to the goal from everywhere, round the marked crowd.
void MakeRoute(float goalX, float goalY);
// The point some cells down the route from (x, y); false where the route does not reach.
bool RouteTarget(float x, float y, int steps, float& tx, float& ty);
// Whether a body walks straight between two points without touching terrain, nor the crowd
// beyond its first steps when asked to avoid it.
bool StraightWalk(float x0, float y0, float x1, float y1, bool avoidCrowd);
// Whether a wall stands on the straight line between two points.
bool WallBetween(float x0, float y0, float x1, float y1);
// How far (x, y) is from terrain or the map's edge, in pixels.
float OpennessAt(float x, float y);
