// The editor's work on whole maps: new, open, save, save as, the map's words, the recovery
// file, the picture, the checker's marks, test play, the questions it asks and quitting.
#pragma once
#include <SDL.h>

#include <string>

// Starts the editor on a file (none: an empty field); a file that cannot be read is named in
// one line and an empty field opened, the file left alone. Offers the recovery file back.
void StartEditorOn(const char* path);
// Starts editing an empty field of grass.
void NewEmptyField();
// Starts editing the shipped map (the file stays unnamed until saved).
void NewShippedMap();
// Starts editing the designer's map of a seed.
void NewDesignedMap(unsigned seed);
// Opens a map file for editing; false (and the map as it was) when it cannot be read.
bool OpenMap(const char* path);
// Saves to the map's file (asks for one when it has none); false when it was not written.
bool SaveMap();
// Saves to another file, which becomes the map's file.
bool SaveMapAs(const char* path);
// The PNG file name a picture of the map at path would get.
std::string PicturePathFor(const std::string& path);
// Asks a question with a first answer typed in.
void AskForAnswer(int prompt, const std::string& answer);
// Asks what the new map should be (first about unsaved changes).
void AskForNewMap();
// Asks which file to open (first about unsaved changes).
void AskToOpen();
// The answer typed is taken (Enter), the question dropped (Esc), or an option key pressed.
void AnswerPrompt();
void CancelPrompt();
void ChoosePromptOption(SDLKey key);
// Closes the editor, asking first when there are unsaved changes.
void RequestQuit();
// Runs the checker when the map changed since it last ran.
void CheckMapIfChanged();
// Keeps the changes in the recovery file every so often while they are unsaved.
void KeepRecoveryFile();
// Where a map file's recovery file is kept.
std::string RecoveryPathFor(const std::string& path);
