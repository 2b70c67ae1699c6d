// A game's figures in the page against the player's best run's.
#pragma once

// Takes the figures of every game from the race's hooks (install after the race); reads the
// best run's figures kept in the player's folder.
void InstallLiveFigures();
