// A bot that plays as a person would: it writes the keys, the pointer and the fire button.
#pragma once

// Forgets the last game and surveys the new game's map; call after each set-up.
void ResetBot();
// Decides this frame's input from the world: hold a building or run through open ground, and
// aim at and fire on the zombie that threatens most.
void BotStep();
