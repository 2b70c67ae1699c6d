// The editor's input: the mouse on the view, the panel and the overview, the keys, and the
// answers typed to its questions; one frame of the editor.
#pragma once
#include <SDL.h>

// Acts on one event.
void HandleEditorEvent(const SDL_Event& event);
// One frame: every waiting event, the checker if the map changed, the recovery file, and the
// picture drawn and shown when anything changed (and a few times a second regardless).
void EditorFrame();
// Draws the editor and shows it.
void DrawEditorFrame();
