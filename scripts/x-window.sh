# Shared by the scripts that play the game in a real window under an X server of their own
# (window-session, check-package). Sourced: the caller has a temporary folder in $work and a
# fail function that reports and exits.

# Starts Xvfb on a display number it picks itself, with a screen of the size given (1024x768
# by default), once it accepts clients, and exports DISPLAY; $xvfb is its process, for the
# caller's clean-up.
start_xvfb() {
    rm -f "$work/display"
    # Xvfb writes the display number to the descriptor once it accepts clients, also when the
    # number is given (shared machines hand them out); one that cannot take the number exits
    # without writing, so another server already on it is never taken for ours.
    # shellcheck disable=SC2086
    Xvfb ${XVFB_DISPLAY:-} -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    # Polled until it answers or dies, with minutes of patience for a loaded machine.
    for _ in $(seq 1200); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start${XVFB_DISPLAY:+ on $XVFB_DISPLAY}: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display number in two minutes"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    start_frame_counter
}

# Ends the Xvfb start_xvfb started.
stop_xvfb() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    xvfb=""
}

# Waits for the game's window, up to two minutes (a loaded machine starts the game slowly);
# $window is its id.
find_window() {
    window=$(timeout 120 xdotool search --sync --name '^Quorb$' | head -1) || true
    [ -n "$window" ] || fail "no window titled Quorb appeared in two minutes"
}

# The screen's frame counter, one per X server: through the X server's damage reports on the
# root window, which name every drawing into any window, it counts the pictures drawn (the game
# is the only client that draws, once a frame, in its window or in the one full screen gives
# it), and it notes the count at each change of the root's _QUORB_FRAME_MARK property. It keeps
# "frames marks frames-at-the-last-mark" in the file given, and ends with its X server.
x_frames_counter='
import ctypes, os, sys
x11, xdamage = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageCreate.restype = ctypes.c_ulong
display = x11.XOpenDisplay(None)
base, errors = ctypes.c_int(), ctypes.c_int()
if not display or not xdamage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(errors)):
    sys.exit(2)
root, path = x11.XDefaultRootWindow(display), sys.argv[1]
mark = x11.XInternAtom(display, b"_QUORB_FRAME_MARK", 0)
x11.XSelectInput(display, root, 1 << 22)  # PropertyChangeMask
xdamage.XDamageCreate(display, root, 0)  # a report for each drawing, as raw rectangles
x11.XSync(display, 0)
frames = marks = at_mark = 0
def publish():
    with open(path + ".new", "w") as out:
        out.write("%d %d %d\n" % (frames, marks, at_mark))
    os.replace(path + ".new", path)
publish()
event = (ctypes.c_long * 24)()
ints = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))
while True:
    x11.XNextEvent(display, event)
    # The last report of one drawing has its "more" field (int 13 of the event) clear.
    if ints[0] == base.value and ints[13] == 0:
        frames += 1
        publish()
    elif ints[0] == 28 and event[5] == mark:  # PropertyNotify, its atom
        marks, at_mark = marks + 1, frames
        publish()
'

# Starts the frame counter on $DISPLAY, once start_xvfb has it, and waits until it counts.
start_frame_counter() {
    rm -f "$work/frames"
    python3 -c "$x_frames_counter" "$work/frames" </dev/null >"$work/frames.log" 2>&1 &
    for _ in $(seq 1200); do [ -s "$work/frames" ] && return 0; sleep 0.1; done
    fail "the frame counter did not start: $(cat "$work/frames.log")"
}

# Sets a frame mark: the frames counted after it were drawn after whatever input was sent
# before it.
mark_frames() {
    read -r _ frame_mark _ <"$work/frames"
    xprop -root -f _QUORB_FRAME_MARK 32c -set _QUORB_FRAME_MARK "$frame_mark" || fail "cannot set a frame mark"
}

# Waits until the game has drawn the number of frames given since the last mark; fails after
# two minutes without them. Returns when $window goes away instead: callers that need the game
# alive see that for themselves.
frames_since_mark() {
    for frame_poll in $(seq 6000); do
        read -r frames_drawn frame_marks frames_at_mark <"$work/frames"
        [ "$frame_marks" -gt "$frame_mark" ] && [ "$frames_drawn" -ge $((frames_at_mark + $1)) ] && return 0
        if [ $((frame_poll % 50)) = 0 ] && ! xwininfo -id "$window" >/dev/null 2>&1; then return 0; fi
        sleep 0.02
    done
    fail "the game drew fewer than $1 frames in two minutes"
}

# Waits until the game has drawn the number of frames given from now on.
wait_frames() {
    mark_frames
    frames_since_mark "$1"
}

# Pointer positions are the window's own (sdl12-compat centres it on the screen). What is sent
# is given the frames that see it: an event sent before a frame's picture was put is sampled by
# the next frame at the latest, so two frames drawn after it have seen it. A press is held
# across them (a down and up inside one frame is no press to the game).
point() { xdotool mousemove --window "$window" "$1" "$2"; wait_frames 2; }
click() { point "$1" "$2"; xdotool mousedown 1; wait_frames 2; xdotool mouseup 1; wait_frames 2; }
# A key held for the seconds given (how long the player walks), and for two frames at least.
hold_key() {
    xdotool keydown "$1"
    mark_frames
    sleep "$2"
    frames_since_mark 2
    xdotool keyup "$1"
    wait_frames 2
}

# Switches the X server's keyboard to French AZERTY and checks that it took: the key at W's place
# (X key code 25, <AD02>) must then type z. The server keeps the layout only while it runs with
# -noreset (otherwise it resets the keyboard when its last client leaves, setxkbmap included).
french_keyboard() {
    setxkbmap -layout fr || fail "setxkbmap -layout fr failed"
    setxkbmap -query | grep -q '^layout: *fr$' || fail "the layout is not fr: $(setxkbmap -query | tr '\n' ' ')"
    xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null || fail "cannot read the server's keymap"
    grep -q '<AD02> *= *25;' "$work/keymap.xkb" || fail "X key code 25 is not <AD02>"
    grep -A2 'key <AD02>' "$work/keymap.xkb" | grep -q '\[ *z, *Z' || fail "the key at W's place does not type z"
}
