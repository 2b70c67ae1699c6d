// "Nimbrel", the background music: drums, a bass line, chords, an arpeggio and a tune,
// synthesised note by note into a loop that joins its own start without a seam.
#pragma once
#include <string>

// Writes the loop as mediaDir/Game/music/Nimbrel.ogg.
bool WriteMusic(const std::string& mediaDir);
