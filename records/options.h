// quorb-records' command line.
#pragma once
#include <string>

// Everything the server can be told; the defaults are those of a single small machine.
struct RecordsOptions {
    std::string listenHost;
    int listenPort;
    std::string db;          // sqlite:FILE or postgresql://...
    std::string site;        // the game page's folder served under /play/; empty for none
    std::string allowOrigin; // a game page on another site allowed to use the API (CORS); empty for none
    std::string media;       // the folder holding Media/, where verifiers run
    std::string verifier;    // the verifier program; empty: quorb-records-verify beside the server
    std::string trustedProxy;  // a reverse proxy's address whose X-Real-IP header names the client; empty for none
    int workers;             // verifications at once
    int threads;             // HTTP connections served at once
    int leaseSeconds;        // how long a claim holds before another verifier may take the run
    long long queueMax;      // queued runs beyond which submissions are refused
    double submitsPerMinute; // per address
    double namePerMinute;    // per name
    double readsPerMinute;   // per address, pages and API reads
    int verifyBaseSeconds;   // CPU seconds any verification gets
    int verifyFramesPerSecond;  // and one more for every this many frames
    int verifyMemoryMb;      // a verifier's address space
    std::string adminTokenFile;  // the moderators' token on its first line; empty: no admin API
    bool help;
};

// Reads the command line; false with a one-line reason.
bool ParseRecordsOptions(int argc, char** argv, RecordsOptions* options, std::string* why);
// The --help text.
const char* RecordsUsage();
