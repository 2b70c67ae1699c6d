// Where the game hands finished runs to the board's sender. The sender sits above the game and
// works on a thread of its own; the game never includes it. A program that sends fills these in
// before its first frame (InstallRecordsSender); one that does not, sends nothing.
#pragma once

// Each called at one place; a null entry does nothing.
struct RecordsHookSet {
    void (*runWritten)(const char* path);  // in the recorder, once a run worth sending is on disk
    void (*afterFrame)();                  // in RunFrame after the picture: the sender's news shown
};

extern RecordsHookSet RecordsHooks;  // all null until a sender is installed
