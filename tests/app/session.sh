# Shell helpers for driving the standalone app under a virtual display, sourced by the
# real-app tests. They run inside xvfb-run (see app_run_under_xvfb) with a temporary
# HOME, so the app starts from its defaults and writes nothing outside the test.
#
# After app_start: APP_PID, APP_WIN (the X window, which holds the window's own title
# bar and border around the editor), and once app_measure_frame has run, FRAME_LEFT
# and FRAME_TOP: where the editor's top-left corner sits inside that X window.

APP_TOOLS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Debian's own interpreter starts fastest; the tools need only its standard library.
if [ -x /usr/bin/python3 ]; then PYTHON=/usr/bin/python3; else PYTHON=python3; fi

# The editor's design width; every editor length scales from it.
DESIGN_WIDTH=840
DESIGN_HEIGHT=610

# Fails the test; with the app showing, keeps a screenshot of every visible window in
# FAIL_SHOTS (when set) for the post-mortem.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${FAIL_SHOTS:-}" ] && [ -n "${APP_WIN:-}" ]; then
        mkdir -p "$FAIL_SHOTS"
        local w
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            import -window "$w" "png24:$FAIL_SHOTS/failed-$w.png" 2>/dev/null || true
        done
        echo "screenshots of the windows at the failure in $FAIL_SHOTS" >&2
    fi
    if [ -s "${HOME:-/nonexistent}/app.log" ]; then
        echo "the app's output:" >&2
        cat "$HOME/app.log" >&2
    fi
    exit 1
}

# Runs "$0 --inner ARGS..." under a fresh virtual display large enough for the
# largest window, unless already inside one.
app_run_under_xvfb() {
    if [ "${1:-}" = "--inner" ]; then
        return 0
    fi
    # Tests started together would race for the same free display number: each
    # starts its search at a number of its own.
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 2048x1536x24 -nolisten tcp" "$0" --inner "$@"
}

# Polls a command until it succeeds: poll SECONDS COMMAND...
poll() {
    local seconds="$1"
    shift
    local end=$((SECONDS + seconds))
    while ! "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

app_alive() {
    kill -0 "$APP_PID" 2>/dev/null
}

# Starts the app and waits for its main window.
app_start() {
    local app="$1"
    "$app" > "$HOME/app.log" 2>&1 &
    APP_PID=$!
    APP_WIN=""
    local end=$((SECONDS + 60))
    while [ -z "$APP_WIN" ]; do
        if ! app_alive; then
            cat "$HOME/app.log"
            fail "the app exited before showing its window"
        fi
        [ "$SECONDS" -ge "$end" ] && fail "no visible window within 60 s"
        APP_WIN="$(xdotool search --onlyvisible --name '^Velmora 3$' 2>/dev/null | head -n 1 || true)"
        [ -z "$APP_WIN" ] && sleep 0.1
    done
    # The window is mapped before the editor has painted its first frame.
    sleep 1
}

# Closes the app with its window's close button (the right-most in the title bar)
# and checks that it quits cleanly.
app_quit() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$APP_WIN")"
    xdotool mousemove --window "$APP_WIN" $((WIDTH - 15)) 12 click 1
    if ! poll 20 bash -c "! kill -0 $APP_PID 2>/dev/null"; then
        kill -9 "$APP_PID"
        fail "the app did not quit"
    fi
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    if [ "$rc" -ne 0 ]; then
        cat "$HOME/app.log"
        fail "the app exited with $rc"
    fi
}

# Prints "width height" of the X window.
window_size() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$WIDTH $HEIGHT"
}

# Writes a screenshot of the X window: shoot WINDOW FILE. Written unfiltered, so the
# checks can read it quickly.
shoot() {
    import -window "$1" -quality 90 "png24:$2" || fail "could not take a screenshot of window $1"
}

# The editor's scale unit: a design length k at the current editor width.
scaled() {
    echo $(( (2 * $1 * $2 + DESIGN_WIDTH) / (2 * DESIGN_WIDTH) ))
}

# Finds the editor inside the X window from screenshots: the editor paints a black
# line across its whole width just above the left column (y 119 at the design size).
# Takes screenshots into SHOT until one shows it (the first paint may come late on a
# busy machine). Sets FRAME_LEFT and FRAME_TOP; the frame's right and bottom edges
# are as thick as its left edge.
app_measure_frame() {
    local shot="$1" width="$2"
    local found="" x y length end=$((SECONDS + 30))
    while :; do
        shoot "$APP_WIN" "$shot"
        found="$("$PYTHON" "$APP_TOOLS/shot.py" blackrow "$shot" $((width / 2)) 2>/dev/null)" && break
        [ "$SECONDS" -ge "$end" ] && fail "no full-width black line in $shot: the editor is not showing"
        sleep 0.5
    done
    read -r x y length <<< "$found"
    FRAME_LEFT="$x"
    FRAME_TOP=$((y - $(scaled 120 "$length") + 1))
    [ "$FRAME_TOP" -ge "$FRAME_LEFT" ] || fail "black line at y $y: the editor does not start below the title bar"
}

# Prints the editor's size "width height" from the X window's size.
client_size() {
    local w h
    read -r w h <<< "$(window_size "$APP_WIN")"
    echo "$((w - 2 * FRAME_LEFT)) $((h - FRAME_TOP - FRAME_LEFT))"
}

# Clicks a point given in editor coordinates at the design size.
click_editor() {
    xdotool mousemove --window "$APP_WIN" $((FRAME_LEFT + $1)) $((FRAME_TOP + $2)) click 1
}

# Fails when the rectangle X Y W H of a screenshot holds a single colour.
check_not_blank() {
    "$PYTHON" "$APP_TOOLS/shot.py" check "$@" || fail "$1 is blank"
}

# Sets up the ALSA default device for the app: a plug converting to 16-bit stereo at
# 44.1 kHz into the file plugin, which writes to a named pipe over the null device.
# The tap (audio_tap.py) reads the pipe and logs levels and pitches to AUDIO_LOG.
audio_start() {
    local fifo="$1"
    AUDIO_LOG="$2"
    mkfifo -m 600 "$fifo"
    cat > "$HOME/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave {
        pcm "apptest_tap"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.apptest_tap {
    type file
    slave.pcm "null"
    file "$fifo"
    format "raw"
}
EOF
    "$PYTHON" "$APP_TOOLS/audio_tap.py" "$fifo" "$AUDIO_LOG" &
    AUDIO_PID=$!
}

# The number of audio windows logged so far: the start of a later expectation.
audio_mark() {
    "$PYTHON" "$APP_TOOLS/audio_expect.py" "$AUDIO_LOG" count
}

audio_stop() {
    if [ -n "${AUDIO_PID:-}" ]; then
        kill "$AUDIO_PID" 2>/dev/null || true
        wait "$AUDIO_PID" 2>/dev/null || true
    fi
    AUDIO_PID=""
}

# The tests' exit trap: ends what they started and removes their folder.
# Starts a test's run: screenshots go to OUT (the last run's failure shots removed, new
# ones written there too), and WORK is a temporary folder holding HOME, removed with
# the app on exit.
app_begin() {
    OUT="$1"
    mkdir -p "$OUT"
    FAIL_SHOTS="$OUT"
    rm -f "$OUT"/failed-*.png
    WORK="$(mktemp -d)"
    trap 'app_cleanup "$WORK"' EXIT
    export HOME="$WORK/home"
    mkdir -p "$HOME"
}

app_cleanup() {
    local folder="$1"
    if [ -n "${APP_PID:-}" ]; then
        kill -9 "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    audio_stop
    rm -rf "$folder"
}
