// The game's sound effects: each synthesised from envelopes, noise, pitch slides and filters,
// the frequent ones in several variants, written as 16-bit mono WAV files at 22050 Hz.
#pragma once
#include <string>

// Writes every sound as mediaDir/Game/sounds/NAME.wav (NAME_1.wav .. NAME_N.wav for variants).
bool WriteSounds(const std::string& mediaDir);
