// Where the shell hands over to the input devices beyond keyboard and mouse (pads, the page's
// touch sticks). They fold their state into the input arrays; the shell never includes them.
#pragma once

// Each called at one place; a null entry does nothing.
struct DeviceHookSet {
    void (*open)();  // in StartUp, once the window is open
    void (*read)();  // at the end of SampleInput, after keys, buttons and pointer
};

extern DeviceHookSet DeviceHooks;  // all null until the devices are installed
