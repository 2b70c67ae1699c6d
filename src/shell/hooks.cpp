// The hook tables the shell calls through; the programs fill in the edges they link.
#include "shell/device_hooks.h"
#include "shell/display_hooks.h"
#include "shell/map_hooks.h"
#include "shell/race_hooks.h"
#include "shell/records_hooks.h"
#include "shell/replay_hooks.h"
#include "shell/sound_hooks.h"

ReplayHookSet ReplayHooks;
bool ReplayPlayingBack = false;
DeviceHookSet DeviceHooks;
DisplayHookSet DisplayHooks;
RecordsHookSet RecordsHooks;
SoundHookSet SoundHooks;
RaceHookSet RaceHooks;
MapHookSet MapHooks;
