#!/bin/sh
# Watching a replay in a real window under Xvfb shows, frame for frame, the pictures the
# autoplay tool drew for the same run. Usage: replay_watch_check.sh BUILD_DIR (run from the
# folder holding Media/). Exit 0 when the pictures agree, 77 when the X tools are missing.
set -u
build=$(cd "$1" && pwd)
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
xvfb=
app=
fail() { echo "FAIL: $*"; exit 1; }
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
. "$(cd "$(dirname "$0")/.." && pwd)/scripts/x-window.sh"

# The bot's run, recorded, with its pictures of frames 80 to 260 (its frame k is the replay's
# frame k + 1: the replay also holds the set-up frame).
mkdir -p "$work/shots"
"$build/quorb-autoplay" --seed 1 --frames 300 --progress 0 --record "$work/run.qreplay" \
    --screenshot 1 --screenshot-from 80 --screenshot-dir "$work/shots" >"$work/autoplay.txt" || fail "autoplay failed"
# A screen room enough for a window at scale 2, the scale the installed launcher picks on a
# screen of this size or larger.
start_xvfb 1600x1200
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
compared=0

# watch SCALE: plays the run in a window at that scale, pauses it near frame 100, steps it and
# compares each shown frame, reduced to 640x480, with the autoplay's picture of that frame.
watch() {
    scale=$1
    "$build/quorb" --scale "$scale" --replay "$work/run.qreplay" >"$work/game.log" 2>&1 &
    app=$!
    window=$(timeout 120 xdotool search --sync --name '^Quorb replay' | head -1) || true
    [ -n "$window" ] || fail "no window titled 'Quorb replay...' appeared: $(cat "$work/game.log")"
    # The game draws its own pointer only while it has the mouse focus, which the bot never has, and
    # the two SDL 1.2 libraries give that focus differently (both checked here, with no window
    # manager): the original, whose window sits at the screen's corner, takes keys only with the
    # pointer over the window and reports no focus for a pointer resting in its corner; sdl12-compat,
    # which centres its window, reports the focus whenever the pointer is over it and takes keys
    # with the pointer anywhere. So the pointer goes where neither shows it and keys still arrive.
    if xdotool getwindowgeometry "$window" | grep -q 'Position: 0,0'; then
        xdotool mousemove --window "$window" 5 5
    else
        xdotool mousemove 0 0
    fi
    # Let it play to frame 100, then pause there. Each wait is for what the caption shows, with
    # two minutes' patience for a loaded machine.
    wait_for "frame 100" '[ "$(frame_now)" -ge 100 ] 2>/dev/null'
    xdotool keydown space; sleep 0.1; xdotool keyup space
    wait_for "Space to pause" 'xdotool getwindowname "$window" | grep -q paused'
    for step in 1 2 3; do
        f=$(frame_now)
        [ "$f" -ge 81 ] && [ "$f" -le 261 ] || fail "paused at frame $f, beyond the pictures kept"
        shot=$(printf '%s/shots/autoplay-%06d.png' "$work" $((f - 1)))
        import -window "$window" "$work/window-$f.png" || fail "cannot capture the window"
        convert "$work/window-$f.png" -sample 640x480! "$work/reduced-$f.png" || fail "cannot reduce the window's picture"
        differ=$(compare -metric AE -alpha off "$shot" "$work/reduced-$f.png" null: 2>&1)
        [ "$differ" = "0" ] || fail "scale $scale, frame $f: $differ pixels differ from the autoplay's picture"
        compared=$((compared + 1))
        xdotool keydown Right; sleep 0.1; xdotool keyup Right
        wait_for "Right to step from frame $f" '[ "$(frame_now)" -ne "$f" ]'
        [ "$(frame_now)" -eq $((f + 1)) ] || fail "Right stepped from frame $f to $(frame_now)"
    done
    # Escape ends the watching with status 0.
    xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
    wait "$app"
    status=$?
    app=
    [ "$status" -eq 0 ] || fail "Escape ended the program with status $status"
}

frame_now() { xdotool getwindowname "$window" | sed -n 's/^Quorb replay: frame \([0-9]*\) .*/\1/p'; }
# wait_for WHAT CONDITION: until the shell condition holds, or fails after two minutes.
wait_for() {
    for _ in $(seq 2400); do
        eval "$2" && return 0
        kill -0 "$app" 2>/dev/null || fail "the game ended while waiting for $1: $(cat "$work/game.log")"
        sleep 0.05
    done
    fail "waited two minutes for $1: $(xdotool getwindowname "$window")"
}
watch 1
watch 2
echo "ok: $compared frames equal to the autoplay's pictures, at scales 1 and 2"
