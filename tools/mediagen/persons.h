// The person pictures: the player and a zombie seen from above facing +x, and the marks a
// hit and a death leave on the ground.
#pragma once
#include <string>

#include "picture.h"

// The keyed picture "Game/persons/N.png" for N from 0 to 4.
Picture PersonPicture(int number);
// Copies a keyed sprite turned by angle (nearest pixel) over the picture, centred on (cx, cy).
void DrawTurnedSprite(Picture& dst, const Picture& sprite, float cx, float cy, float angle);
// Writes the five person pictures under mediaDir/Game/persons.
bool WritePersonPictures(const std::string& mediaDir);
