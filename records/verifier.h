// Playing a run again in a verifier process of its own, under limits, and reading its verdict.
// The server never plays a stranger's file itself: whatever the file does to the game happens
// in a process that cannot write files, reach the network or outlive its time.
#pragma once
#include <string>

// How verifier processes are started and bounded.
struct VerifierSetup {
    std::string program;     // quorb-records-verify, or a stand-in in tests
    std::string mediaDir;    // its working folder: the one holding Media/
    int baseCpuSeconds;      // CPU time any run gets: starting the game, loading the media
    int framesPerCpuSecond;  // and one second more for every this many recorded frames
    long long memoryBytes;   // its address space
    bool isolateNetwork;     // start it in a network namespace of its own
};

// What became of one verification.
struct VerifierResult {
    std::string state;    // valid, invalid or unreadable
    std::string verdict;  // the verifier's line, or why the verifier gave none
    int outcome, timeMs, kills, frames;
    double seconds;       // wall-clock time it took
    bool botMark;         // the file says the autoplay bot recorded it
    std::string heldBy;   // the measure past its limit ("" for none) and its sentence
    std::string holdReason;
    std::string stats;    // the run's figures (run_stats bytes) for a valid run; empty without
};

// A held run's reason from the verifier is cut to this many bytes.
enum { MaxReasonBytes = 500 };

// The exit status with which quorb-records-verify reports running out of memory.
enum { VerifierOutOfMemoryStatus = 4 };

// The CPU seconds a run of that many frames may use.
int VerifierCpuSeconds(const VerifierSetup& setup, int frames);
// Plays the file in a verifier process and waits for its verdict or its limits; a run carried over
// from an older version of its map is judged by what its input does on the map it now carries.
void RunVerifier(const VerifierSetup& setup, const std::string& bytes, int frames, VerifierResult* result,
                 bool carried = false);
// Whether a child can be given a network namespace of its own here; false with the reason.
bool CanIsolateNetwork(std::string* why);
// Reads the verifier's JSON line into a result; false when the output holds none.
bool ParseVerifierOutput(const std::string& output, VerifierResult* result);
