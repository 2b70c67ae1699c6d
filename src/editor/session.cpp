/*
 * Moves whole maps between files and the editing state, and runs the questions that stand in
 * between. Every map opened or started goes through BeginMap, which resets the revision marks in
 * App; saving, the recovery file and the checker then compare their own mark with Editing.revision
 * to see whether they have work. A question is held as App.prompt, with typed text in App.answer,
 * and is settled by AnswerPrompt, ChoosePromptOption or CancelPrompt. An action held up by unsaved
 * changes waits in App.pending until DoPending carries it out.
 */
#include "editor/session.h"

#include <cstdio>
#include <cstdlib>

#include "editor/app.h"
#include "editor/editing.h"
#include "editor/map_access.h"
#include "editor/tile_facts.h"
#include "editor/view.h"

// How often the recovery file is brought up to date, in frames (about five seconds).
static const int RecoveryEveryFrames = 300;

// --- Maps opened and started --------------------------------------------------------------

// Starts editing a grid: history, view and checker start afresh.
static void BeginMap(const EditedMap& map, const std::string& path) {
    // Comes first, because the marks below are taken from the revision it leaves.
    StartEditing(map.grid);
    App.path = path;
    App.name = map.name, App.author = map.author, App.description = map.description;
    App.savedRevision = Editing.revision;
    // One behind the revision, so the next CheckMapIfChanged is sure to run the checker on the new
    // map.
    App.checkedRevision = Editing.revision - 1;
    App.recoveryPath = RecoveryPathFor(path);
    // Level with the revision, so no recovery file is written until the map is changed.
    App.recoveredRevision = Editing.revision;
    App.wonTimeMs = -1;
    ViewWholeMap();
}

void NewEmptyField() {
    EditedMap map;
    FillGrid(map.grid, TileGrass);
    BeginMap(map, "");
}

void NewShippedMap() {
    EditedMap map;
    std::string why;
    if (!ReadEditedMap("Media/Game/map.dat", map, why)) {
        NoteForMapper(why);
        return;
    }
    map.name = map.name.empty() ? "The shipped map (a copy)" : map.name;
    // With an empty path the first SaveMap asks for a file name, so the shipped map is not
    // overwritten by a plain save.
    BeginMap(map, "");
    App.savedRevision = Editing.revision - 1;  // a copy, not saved anywhere yet
}

void NewDesignedMap(unsigned seed) {
    EditedMap map;
    std::string why;
    if (!DesignEditedMap(seed, map, why)) {
        NoteForMapper("the designer cannot make a map of seed " + std::to_string(seed) + ": " + why);
        return;
    }
    BeginMap(map, "");
    App.savedRevision = Editing.revision - 1;
}

bool OpenMap(const char* path) {
    EditedMap map;
    std::string why;
    if (!ReadEditedMap(path, map, why)) {
        NoteForMapper(why);
        return false;
    }
    BeginMap(map, path);
    // Noted only after the map is in place; the mended rows reach the file when the mapper next
    // saves.
    if (!map.mended.empty()) NoteForMapper(std::string(path) + ": " + map.mended);
    return true;
}

// The recovery file left by a session that ended early is offered back.
static void OfferRecovery() {
    // Opened only to learn whether it exists; reading it waits until the mapper chooses to
    // recover.
    FILE* file = fopen(App.recoveryPath.c_str(), "rb");
    if (!file) return;
    fclose(file);
    App.prompt = PromptRecover;
}

static bool FileExists(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file) fclose(file);
    return file != nullptr;
}

void StartEditorOn(const char* path) {
    // Laid first, so there is a map to edit even when the path is missing, new or unreadable.
    NewEmptyField();
    if (path && *path) {
        bool exists = FileExists(path);
        if (!exists) NoteForMapper(std::string("a new map: saving writes it to ") + path);
        // A file that cannot be read is written only when the mapper saves.
        if (!exists || !OpenMap(path)) App.path = path, App.recoveryPath = RecoveryPathFor(path);
    }
    // Comes last, since it looks for the file named by App.recoveryPath, which the steps above
    // settle. Without a path that is unnamed.map.recovery.
    OfferRecovery();
}

// --- Saving ---------------------------------------------------------------------------------

static EditedMap CurrentMap() {
    EditedMap map;
    map.grid = Editing.grid;
    map.name = App.name, map.author = App.author, map.description = App.description;
    return map;
}

std::string RecoveryPathFor(const std::string& path) { return (path.empty() ? std::string("unnamed.map") : path) + ".recovery"; }

std::string PicturePathFor(const std::string& path) {
    std::string base = path.empty() ? std::string("map") : path;
    // A dot counts as an extension only after the last slash: maps/town.map gives maps/town.png,
    // while maps.v2/town keeps its folder's dot and gives maps.v2/town.png.
    size_t dot = base.find_last_of('.'), slash = base.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + ".png";
}

bool SaveMapAs(const char* path) {
    std::string why;
    if (!WriteEditedMap(path, CurrentMap(), why)) {
        NoteForMapper(why);
        return false;
    }
    // Has to run before App.recoveryPath changes below, or the recovery file of the former name
    // would stay behind and be offered again. Nothing is removed until the map has been written.
    if (App.recoveryPath != RecoveryPathFor(path)) remove(App.recoveryPath.c_str());
    App.path = path;
    App.recoveryPath = RecoveryPathFor(path);
    remove(App.recoveryPath.c_str());
    App.savedRevision = App.recoveredRevision = Editing.revision;
    NoteForMapper(std::string("saved ") + path);
    UpdateCaption();
    return true;
}

bool SaveMap() {
    if (App.path.empty()) {
        AskForAnswer(PromptSaveAs, "mymap.map");
        // False here means only that the question was asked; callers must not go on as if the map
        // were saved.
        return false;
    }
    return SaveMapAs(App.path.c_str());
}

void KeepRecoveryFile() {
    if (App.frames % RecoveryEveryFrames != 0 || App.recoveredRevision == Editing.revision) return;
    // Set before the write, so a write that fails is reported once and tried again only after
    // another change, not at each interval.
    App.recoveredRevision = Editing.revision;
    std::string why;
    if (!HasUnsavedChanges()) remove(App.recoveryPath.c_str());
    else if (!WriteEditedMap(App.recoveryPath.c_str(), CurrentMap(), why)) NoteForMapper(why);
}

// Takes the recovery file's map in as unsaved changes to the map's own file.
static void Recover() {
    EditedMap map;
    std::string why;
    if (!ReadEditedMap(App.recoveryPath.c_str(), map, why)) {
        NoteForMapper(why);
        return;
    }
    // Kept so that the recovery goes into the history as one step from the grid before it.
    TileGrid before = Editing.grid;
    Editing.grid = map.grid;
    RecordStep(Editing.history, before, Editing.grid);
    // Makes the recovered grid count as a change, so it is checked again and KeepRecoveryFile
    // writes it afresh; the recovery file itself stays until a save or a discard.
    Editing.revision++;
    App.name = map.name, App.author = map.author, App.description = map.description;
    NoteForMapper("the kept changes are back; save to keep them");
}

// --- Questions ------------------------------------------------------------------------------

void AskForAnswer(int prompt, const std::string& answer) {
    // App.pending is left alone, so a Save As asked on the way to quitting still leads on to
    // quitting.
    App.prompt = prompt;
    App.answer = answer;
}

static void AskAboutUnsaved(int pending) {
    App.pending = pending;
    App.prompt = PromptUnsaved;
}

// Does what waited for the unsaved changes.
static void DoPending() {
    int pending = App.pending;
    // Both are cleared before acting, because the steps below may put up a question of their own.
    App.pending = PendingNone;
    App.prompt = NoPrompt;
    if (pending == PendingQuit) App.quit = true;
    if (pending == PendingNew) App.prompt = PromptNewMap;
    if (pending == PendingOpen) AskForAnswer(PromptOpen, App.path);
}

void AskForNewMap() {
    if (HasUnsavedChanges()) AskAboutUnsaved(PendingNew);
    else App.prompt = PromptNewMap;
}

void AskToOpen() {
    if (HasUnsavedChanges()) AskAboutUnsaved(PendingOpen);
    else AskForAnswer(PromptOpen, App.path);
}

void RequestQuit() {
    if (App.testPlaying) return;
    // A second request while the unsaved question is showing does nothing, so closing the window
    // twice does not lose changes.
    if (HasUnsavedChanges() && App.prompt != PromptUnsaved) AskAboutUnsaved(PendingQuit);
    else if (!HasUnsavedChanges()) App.quit = true;
}

void CancelPrompt() {
    // Esc on the recovery question discards the kept changes, just as the D key does.
    if (App.prompt == PromptRecover) remove(App.recoveryPath.c_str());
    App.prompt = NoPrompt;
    App.pending = PendingNone;
}

void ChoosePromptOption(SDLKey key) {
    int prompt = App.prompt;
    if (prompt == PromptNewMap) {
        // Cleared first, since a choice may raise its own question, as D does for the seed; any
        // other key puts this one back.
        App.prompt = NoPrompt;
        if (key == SDLK_e) NewEmptyField();
        else if (key == SDLK_m) NewShippedMap();
        else if (key == SDLK_d) AskForAnswer(PromptSeed, "1");
        else App.prompt = PromptNewMap;
    } else if (prompt == PromptUnsaved) {
        // D drops the changes and goes on. S goes on only if the file was written; after a failed
        // write the question stays up. With no file name yet, AnswerPrompt does the pending action
        // once Save As succeeds.
        if (key == SDLK_d) DoPending();
        else if (key == SDLK_s && !App.path.empty() && SaveMap()) DoPending();
        else if (key == SDLK_s && App.path.empty()) AskForAnswer(PromptSaveAs, "mymap.map");
    } else if (prompt == PromptRecover) {
        App.prompt = NoPrompt;
        if (key == SDLK_r) Recover();
        else if (key == SDLK_d) remove(App.recoveryPath.c_str());
        else App.prompt = PromptRecover;
    }
}

// A seed typed as a whole number; false for anything else.
static bool ReadSeed(const std::string& text, unsigned* seed) {
    char* end = nullptr;
    unsigned long value = strtoul(text.c_str(), &end, 10);
    // The whole text must be used up: 12a stops at the a and is refused. Empty text needs its own
    // test, since it too leaves end at the closing zero.
    if (text.empty() || *end || value > 0xffffffffUL) return false;
    *seed = (unsigned)value;
    return true;
}

void AnswerPrompt() {
    int prompt = App.prompt;
    std::string answer = App.answer;
    // Cleared before the answer is acted on, so that a question raised below, such as the seed
    // asked again, is not wiped out.
    App.prompt = NoPrompt;
    unsigned seed;
    std::string why;
    switch (prompt) {
    case PromptSaveAs:
        if (!answer.empty() && SaveMapAs(answer.c_str()) && App.pending != PendingNone) DoPending();
        break;
    case PromptOpen:
        if (!answer.empty()) OpenMap(answer.c_str());
        break;
    // The words are not part of Editing.revision, so the saved mark is moved back instead to make
    // the map count as unsaved.
    case PromptName: App.name = answer, App.savedRevision--; break;
    case PromptAuthor: App.author = answer, App.savedRevision--; break;
    case PromptDescription: App.description = answer, App.savedRevision--; break;
    case PromptSeed:
        if (ReadSeed(answer, &seed)) NewDesignedMap(seed);
        else NoteForMapper("a seed is a whole number, not '" + answer + "'"), AskForAnswer(PromptSeed, answer);
        break;
    case PromptPicture:
        if (WriteMapPicture(answer.c_str(), Editing.grid, why)) NoteForMapper("wrote " + answer);
        else NoteForMapper(why);
        break;
    default: break;
    }
    UpdateCaption();
}

// --- The checker ----------------------------------------------------------------------------

void CheckMapIfChanged() {
    // Lowering checkedRevision is enough to have the verdict written again, as test play does
    // after a game.
    if (App.checkedRevision == Editing.revision) return;
    App.checkedRevision = Editing.revision;
    App.playable = CheckEditedGrid(Editing.grid, App.defects);
    if (App.playable) {
        App.verdict = "The map can be played.";
        if (App.wonTimeMs >= 0) {
            char text[64];
            // The remainder is padded to three digits: 83007 ms shows as 83.007 s.
            snprintf(text, sizeof text, " Won in test play: %d.%03d s", App.wonTimeMs / 1000, App.wonTimeMs % 1000);
            App.verdict += text;
        }
    } else {
        App.verdict = "Cannot be played: " + (App.defects.empty() ? std::string("?") : App.defects[0].text);
        // Only the first defect is spelled out; with three, the line ends in (+2 more).
        if (App.defects.size() > 1) App.verdict += " (+" + std::to_string(App.defects.size() - 1) + " more)";
    }
    UpdateCaption();
}
