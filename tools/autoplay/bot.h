// A bot that plays as a person would: it writes the keys, the pointer and the fire button.
#pragma once

// Decides this frame's input from the world: keep away from crowds, aim at the nearest zombie, fire.
void BotStep();
