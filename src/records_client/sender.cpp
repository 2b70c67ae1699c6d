/*
 * Keeps finished runs in a folder on disk and sends them to the board's server from one background
 * thread. The game side copies a path into a small queue and wakes the thread, which copies that
 * run into the outbox and then sends whatever the folder holds. Messages go the other way: the
 * thread leaves its latest line in a shared buffer, and the frame hook puts it in the window
 * caption. One mutex guards both the queue and that buffer. Installing must come before the hooks
 * can run, and stopping clears them again.
 */
#include "records_client/sender.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_thread.h>

#ifdef _WIN32
#include <direct.h>
#endif

#include "records_client/board_client.h"
#include "shell/files.h"
#include "shell/records_hooks.h"

const char OutboxFolder[] = "outbox";

enum { MaxPending = 8, PathRoom = 512, NewsRoom = 200 };
// The caption shows a line this long; a verdict is waited for this long before the thread moves on.
static const Uint32 CaptionShownMs = 5000;
static const int VerdictWaitSeconds = 300;
static const int StopWaitMs = 3000;

// Made once and never freed: a thread still sending when the process ends must not see it go.
static BoardPlayer& Player = *new BoardPlayer();
static SDL_Thread* Thread;
static SDL_mutex* Lock;
static SDL_cond* Wake;
static char Pending[MaxPending][PathRoom];  // paths handed over and not yet taken
static int PendingCount;
// Ends the thread's wait for work and, between two runs, its walk through the outbox.
static volatile bool StopAsked;
// True from the handover of a run, or from the start, until the thread finds the queue empty.
static std::atomic<bool> Busy(false);
static std::atomic<bool> Finished(false);

static char News[NewsRoom];
static std::atomic<int> NewsSerial(0);
static int ShownSerial;
// Unsigned, so the age survives the tick counter's wrap: shown at 4294966296 and read at 4001
// gives 5001, which is past CaptionShownMs.
static Uint32 ShownAtMs;
static bool CaptionChanged;

// ---- What the player is told

static void Tell(const std::string& line, void*) {
    printf("board: %s\n", line.c_str());
    fflush(stdout);
    SDL_mutexP(Lock);
    snprintf(News, sizeof News, "%s", line.c_str());
    SDL_mutexV(Lock);
    // Raised only after the text is in place; the other way round, a frame could show the old line
    // and count the new one as shown.
    NewsSerial.fetch_add(1);
}

void SenderAfterFrame() {
    int serial = NewsSerial.load(std::memory_order_relaxed);
    if (serial != ShownSerial) {
        char caption[NewsRoom + 16];
        SDL_mutexP(Lock);
        snprintf(caption, sizeof caption, "Quorb - %s", News);
        SDL_mutexV(Lock);
        SDL_WM_SetCaption(caption, nullptr);
        ShownSerial = serial;
        ShownAtMs = SDL_GetTicks();
        CaptionChanged = true;
    } else if (CaptionChanged && SDL_GetTicks() - ShownAtMs > CaptionShownMs) {
        SDL_WM_SetCaption("Quorb", nullptr);
        CaptionChanged = false;
    }
}

// ---- The outbox

static bool ReadFileBytes(const char* path, std::string* bytes) {
    FILE* in = fopen(path, "rb");
    if (!in) return false;
    char chunk[65536];
    size_t got;
    bytes->clear();
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, got);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells a whole file
    // from a broken read.
    bool whole = !ferror(in);
    fclose(in);
    return whole;
}

// The outbox names a run by its bytes, so a run handed over twice waits there once.
static std::string OutboxPath(const std::string& bytes) {
    // 64-bit FNV-1a over the bytes. The zero-padded hex gives names of equal length: a hash of
    // 0x1f becomes outbox/000000000000001f.qreplay.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    snprintf(name, sizeof name, "%s/%016llx.qreplay", OutboxFolder, (unsigned long long)hash);
    return name;
}

static bool MakeOutbox() {
#ifdef _WIN32
    return _mkdir(OutboxFolder) == 0 || errno == EEXIST;
#else
    return mkdir(OutboxFolder, 0700) == 0 || errno == EEXIST;
#endif
}

// Copies a written run into the outbox, where it stays until the server has it.
static void KeepInOutbox(const char* path) {
    std::string bytes;
    if (!ReadFileBytes(path, &bytes) || bytes.empty()) return Tell("could not read " + std::string(path), nullptr);
    if (!MakeOutbox() || !WriteFileAtomically(OutboxPath(bytes).c_str(), bytes.data(), bytes.size()))
        Tell("could not keep the run in " + std::string(OutboxFolder) + "/; it is not sent", nullptr);
}

static std::vector<std::string> OutboxFiles() {
    std::vector<std::string> files;
    DIR* dir = opendir(OutboxFolder);
    if (!dir) return files;
    while (struct dirent* entry = readdir(dir)) {
        size_t length = strlen(entry->d_name);
        if (length > 8 && strcmp(entry->d_name + length - 8, ".qreplay") == 0)
            files.push_back(std::string(OutboxFolder) + "/" + entry->d_name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes it repeatable, though by hash and not by age.
    std::sort(files.begin(), files.end());
    return files;
}

// Sends one waiting run; false when the server cannot take runs now (the rest then wait too).
static bool SendWaitingRun(const std::string& path) {
    std::string bytes;
    // An unreadable file is passed over with true, so it doesn't hold up the runs after it.
    if (!ReadFileBytes(path.c_str(), &bytes)) return true;
    // Read again for each run, since the answer to the one before may have brought a key that was
    // then kept.
    Player.key = ReadPlayerKey(PlayerKeyFileName, Player.name);
    SendResult sent;
    SendRun(Player, bytes, &sent);
    if (sent.outcome == SendWaiting) {
        Tell(sent.sentence + " It waits in " + OutboxFolder + "/ and goes at the next start.", nullptr);
        return false;
    }
    Tell(sent.sentence, nullptr);
    if (!sent.key.empty() && !KeepPlayerKey(PlayerKeyFileName, Player.name, sent.key))
        Tell("the key for " + Player.name + " could not be kept in " + PlayerKeyFileName + ": " + sent.key, nullptr);
    // Any outcome but SendWaiting takes the run out of the outbox. This comes before the wait for
    // the verdict, so a stop during that wait doesn't send the run again at the next start.
    remove(path.c_str());
    if (sent.outcome == SendAccepted) {
        RunStanding standing;
        WaitForVerdict(Player.server, Player.name, sent.runId, VerdictWaitSeconds, Tell, nullptr, &StopAsked, &standing);
    }
    return true;
}

static void SendOutbox() {
    for (const std::string& path : OutboxFiles()) {
        if (StopAsked || !SendWaitingRun(path)) return;
    }
}

// ---- The thread

static int SenderThread(void*) {
    SendOutbox();
    for (;;) {
        // A copy of the queue, so that the lock is free during the slow file and network work and
        // a frame handing over a run isn't held up by it.
        char taken[MaxPending][PathRoom];
        SDL_mutexP(Lock);
        // A loop because a condition wait may wake without cause. Busy falls while the lock is
        // held and the queue is empty, so it can't overwrite the true set by a handover.
        while (PendingCount == 0 && !StopAsked) {
            Busy.store(false);
            SDL_CondWait(Wake, Lock);
        }
        int count = PendingCount;
        memcpy(taken, Pending, sizeof taken);
        PendingCount = 0;
        SDL_mutexV(Lock);
        if (StopAsked) break;
        for (int i = 0; i < count; i++) KeepInOutbox(taken[i]);
        SendOutbox();
    }
    Finished.store(true);
    return 0;
}

void SenderRunWritten(const char* path) {
    SDL_mutexP(Lock);
    if (PendingCount < MaxPending) snprintf(Pending[PendingCount++], PathRoom, "%s", path);
    Busy.store(true);
    SDL_CondSignal(Wake);
    SDL_mutexV(Lock);
}

void InstallRecordsSender(const char* server, const char* name) {
    if (!server || !*server || Thread) return;
    Player.server = server;
    Player.name = name ? name : "";
    StopAsked = false;
    Finished.store(false);
    // Set before the thread exists, so RecordsSenderIdle can't report idle before the first pass
    // over the outbox.
    Busy.store(true);
    Lock = SDL_CreateMutex();
    Wake = SDL_CreateCond();
    Thread = SDL_CreateThread(SenderThread, nullptr);
    if (!Thread) {
        fprintf(stderr, "quorb: the board's sender could not start: %s\n", SDL_GetError());
        return;
    }
    RecordsHooks.runWritten = SenderRunWritten;
    RecordsHooks.afterFrame = SenderAfterFrame;
}

void StartBoardSender(const char* server, const char* name) {
    std::string fileServer, fileName;
    ReadBoardSettings(BoardSettingsFileName, &fileServer, &fileName);
    // Only null falls back to the settings file: an empty server on the command line stays empty,
    // and nothing starts.
    std::string chosenServer = server ? server : fileServer, chosenName = name ? name : fileName;
    if (chosenServer.empty()) return;
    if (chosenName.empty()) {
        fprintf(stderr, "quorb: runs go to the board only under a name: give --name NAME (or records_name in %s)\n",
                BoardSettingsFileName);
        return;
    }
    InstallRecordsSender(chosenServer.c_str(), chosenName.c_str());
}

bool RecordsSenderRunning() { return Thread != nullptr; }

bool RecordsSenderIdle(int ms) {
    // Looks every 10 ms and once more at the end: ms of 25 sleeps three times, about 30 ms, while
    // 0 just looks once.
    for (int waited = 0; waited < ms; waited += 10) {
        if (!Busy.load()) return true;
        SDL_Delay(10);
    }
    return !Busy.load();
}

void StopRecordsSender() {
    if (!Thread) return;
    SDL_mutexP(Lock);
    StopAsked = true;
    SDL_CondSignal(Wake);
    SDL_mutexV(Lock);
    for (int waited = 0; waited < StopWaitMs && !Finished.load(); waited += 10) SDL_Delay(10);
    // A thread still inside an exchange is left to the end of the process; what it was sending
    // is still in the outbox.
    if (Finished.load()) SDL_WaitThread(Thread, nullptr);
    Thread = nullptr;
    RecordsHooks = RecordsHookSet();
}
