// The replay tool's commands, shared by the desktop program and the node build.
#pragma once
#include <cstdio>

// "verify FILE": one verdict line on out; returns the exit status (0 only for a valid run).
int RunVerifyCommand(const char* path, FILE* out);
// "info FILE": the header and the result without simulating; returns the exit status.
int RunInfoCommand(const char* path, FILE* out);
// "keys FILE": every frame at which a key the game read went down or up; returns the exit status.
int RunKeysCommand(const char* path, FILE* out);
// "stats FILE [--vs OTHER] [--json]": the run played whole and its figures told, beside those of
// another run when given, as text with a chart of kills or as JSON; a file that cannot be
// played, one line. Returns the exit status.
int RunStatsCommand(int argc, char** argv, FILE* out);
// "submit FILE [--server URL] [--name NAME] [--wait]" (argv from FILE on): sends the run to the
// board, one outcome line on out; returns the exit status (0 only once accepted). Desktop only.
int RunSubmitCommand(int argc, char** argv, FILE* out);
// "publish FILE [--server URL] [--name NAME] [--map-name TEXT] [--wait]": publishes the map a won run
// carries, one outcome line on out; returns the exit status (0 only once accepted). Desktop only.
int RunPublishCommand(int argc, char** argv, FILE* out);
