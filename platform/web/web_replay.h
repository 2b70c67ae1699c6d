// What the page's replay and race entries share: the reason a file the page wrote was refused.
#pragma once

// Writes the one-line reason to path, where the page script reads it to show the player.
void KeepReason(const char* path, const char* why);
