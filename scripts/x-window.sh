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

# Pointer positions are the window's own (sdl12-compat centres it on the screen). Presses are
# held across frames: a down and up inside one frame is no press to the game.
point() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.2; }
click() { point "$1" "$2"; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.2; }
hold_key() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.1; }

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
