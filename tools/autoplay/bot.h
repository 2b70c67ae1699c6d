// A bot that plays as a person would: it writes the keys, the pointer and the fire button.
#pragma once

// Forgets the last game and surveys the new game's map; call after each set-up.
void ResetBot();
// Decides this frame's input from the world: keep away from crowds, aim at the nearest zombie, fire.
void BotStep();
