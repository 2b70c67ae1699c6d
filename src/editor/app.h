// The editor as a program: its window, the file it edits, the mode it is in (painting, a
// question asked, the help shown, a test game), and the one-line status.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

// What a typed answer is for.
enum PromptKind { NoPrompt, PromptSaveAs, PromptOpen, PromptName, PromptAuthor, PromptDescription, PromptSeed,
                  PromptNewMap, PromptUnsaved, PromptRecover, PromptPicture };

// What waits until the mapper has said what becomes of unsaved changes.
enum PendingAction { PendingNone, PendingQuit, PendingNew, PendingOpen };

// One defect the checker found, at a cell (x -1 for the whole map).
struct MarkedDefect {
    int x, y;          // the cell: column and row
    std::string text;  // the checker's line
};

// Everything the editor program keeps beside the map being edited.
struct EditorAppState {
    SDL_Surface* window;  // the video surface
    int windowW, windowH;
    int bitsPerPixel;  // the window's depth; 0: the display's
    bool quit;                  // set once the mapper has closed the editor
    bool helpShown, gridShown;  // F1's list of keys, the lines between cells
    // The file: where it is kept, what it is called and by whom; the revision last saved.
    std::string path, name, author, description;
    int savedRevision;
    std::string recoveryPath;  // where the changes are kept as the mapper works
    int recoveredRevision;
    // The question being asked and the answer typed so far; what waits for the unsaved
    // changes to be saved or dropped (a PendingAction).
    int prompt;
    int pending;
    std::string answer;
    // The checker's verdict on the revision it last saw.
    int checkedRevision;
    bool playable;
    std::vector<MarkedDefect> defects;
    std::string verdict;
    // A line for the mapper (saved, could not open, ...), shown for a while.
    std::string note;
    Uint32 noteUntil;
    // The pointer, and the drags that are not painting.
    int mouseX, mouseY;
    bool panning, overviewDragging;
    int panFromX, panFromY;
    bool spaceHeld;
    // Test play: running now, and the last won test game's time (-1 for none).
    bool testPlaying;
    int wonTimeMs;
    std::string wonReplayPath;
    int frames;  // editor frames run, for blinking and the recovery file's beat
};

extern EditorAppState App;

// The room the side panel and the status line take.
const int PanelWidth = 232;
const int StatusHeight = 24;

// Shows a line for the mapper in the status line for a few seconds.
void NoteForMapper(const std::string& text);
// Whether the map has changes that are not saved.
bool HasUnsavedChanges();
// The window's caption: the map's name, its file and a star for unsaved changes.
void UpdateCaption();
// Lays the view and panel out for the window's size.
void LayOutWindow();
// Opens the editor's window w by h (resizable) and lays it out; false when it cannot.
bool OpenEditorWindow(int w, int h);
// The window was resized by the mapper.
void ResizeEditorWindow(int w, int h);
