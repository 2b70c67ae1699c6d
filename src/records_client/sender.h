// The game's sender: each new best run and each daily run, once the game has written it, goes
// to the board's server from a thread of its own. The frame that wrote the run only hands the
// thread its path. A run that cannot be sent waits in outbox/ in the player's folder and goes
// at the next start. Nothing of this runs, and no thread starts, unless a server is given.
#pragma once

extern const char OutboxFolder[];  // "outbox", in the player's folder

// Starts the thread (which first sends what waits in the outbox) and fills in RecordsHooks;
// does nothing when server is empty.
void InstallRecordsSender(const char* server, const char* name);
// The server and name from the command line (null when not given), else from the player's
// settings file; then InstallRecordsSender. A server without a name is told on stderr and
// nothing is sent.
void StartBoardSender(const char* server, const char* name);
// Hook in the recorder: hands the written run's path to the thread; nothing else.
void SenderRunWritten(const char* path);
// Hook after each frame's picture: shows the thread's latest line in the window caption for a
// few seconds, then the caption goes back.
void SenderAfterFrame();
// At the program's end: asks the thread to stop and waits for it a little; a run it had not
// sent yet is still in the outbox for the next start.
void StopRecordsSender();
// Whether the thread is running.
bool RecordsSenderRunning();
// Waits up to ms for the thread to have nothing more to do; true when it has not. For tests.
bool RecordsSenderIdle(int ms);
