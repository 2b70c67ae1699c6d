// The person pictures: the player and a zombie seen from above facing +x, and the marks a
// hit and a death leave on the ground.
#pragma once
#include <string>

#include "picture.h"

// The keyed picture "Game/persons/N.png" for N from 0 to 4.
Picture PersonPicture(int number);
// Writes the five person pictures under mediaDir/Game/persons.
bool WritePersonPictures(const std::string& mediaDir);
