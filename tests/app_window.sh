#!/usr/bin/env bash
# The real window: starts the standalone app under a virtual display, checks that the
# editor shows at 840 x 610, resizes the window as a window manager and as a user
# dragging its corner would, and checks that the editor keeps the 840:610 ratio within
# 420 x 305 .. 1680 x 1220. Writes screenshots of the whole window into OUTDIR and
# fails when one is blank.
#   app_window.sh APP OUTDIR
set -euo pipefail
source "$(dirname "$0")/app/session.sh"
app_run_under_xvfb "$@"
shift
APP="$1"
app_begin "$2"
# The app needs an audio device to start its callbacks; a silent one serves.
audio_start "$WORK/audio.fifo" "$WORK/audio.log"

app_start "$APP"
xdotool windowmove --sync "$APP_WIN" 0 0

read -r W H <<< "$(window_size "$APP_WIN")"
app_measure_frame "$OUT/window-840x610.png" "$W"
echo "window ${W}x${H}; editor at ($FRAME_LEFT, $FRAME_TOP) inside it"
read -r CW CH <<< "$(client_size)"
[ "$CW" -eq 840 ] && [ "$CH" -eq 610 ] || fail "the editor is ${CW}x${CH}, expected 840x610"
check_not_blank "$OUT/window-840x610.png" "$FRAME_LEFT" "$FRAME_TOP" "$CW" "$CH"

# The window changes size twice: first to what was asked, then to what the editor
# accepts. Waits until it stays at a size whose editor keeps the ratio and the
# limits, or gives up after 15 s; prints the editor's size.
fits() {
    local w="$1" h="$2" off=$(($2 * 840 - $1 * 610))
    [ "$w" -ge 420 ] && [ "$w" -le 1680 ] && [ "$h" -ge 305 ] && [ "$h" -le 1220 ] && [ "${off#-}" -le 840 ]
}
settled_size() {
    local last="" now end=$((SECONDS + ${1:-15}))
    while [ "$SECONDS" -lt "$end" ]; do
        now="$(client_size)"
        if [ "$now" = "$last" ] && fits $now; then
            break
        fi
        last="$now"
        sleep 0.3
    done
    echo "$now"
}

# Checks the editor's size against the limits, the ratio and an expected range:
# check_size WIDTH HEIGHT MINW MAXW WHAT
check_size() {
    local w="$1" h="$2" lo="$3" hi="$4" what="$5"
    # The height is the width's 610/840 share, rounded one way or the other.
    fits "$w" "$h" || fail "$what: the editor is ${w}x${h}, not 840:610 within 420x305..1680x1220"
    [ "$w" -ge "$lo" ] && [ "$w" -le "$hi" ] || fail "$what: the editor is ${w}x${h}, expected a width in $lo..$hi"
    echo "$what: editor ${w}x${h}"
}

# The editor paints its full-width black line at the scaled height: checks a
# screenshot at the current size shows the editor filling the window.
check_painted() {
    local shot="$1" w="$2" h="$3"
    local found x y length
    found="$("$PYTHON" "$APP_TOOLS/shot.py" blackrow "$shot" $((w / 2)))" || fail "$shot: no black line"
    read -r x y length <<< "$found"
    [ "$x" -eq "$FRAME_LEFT" ] && [ "$length" -eq "$w" ] \
        || fail "$shot: the black line runs from x $x for $length pixels; the editor is $w wide at x $FRAME_LEFT"
    [ "$y" -eq $((FRAME_TOP + $(scaled 120 "$w") - 1)) ] || fail "$shot: the black line is at y $y"
    check_not_blank "$shot" "$FRAME_LEFT" "$FRAME_TOP" "$w" "$h"
}

# As a window manager would: ask for sizes above, below and within the limits,
# the last two off the ratio. On a busy machine the app sometimes misses a request
# made without a window manager; a manager sends more as the user goes on dragging,
# so the test asks up to three times, a pixel further each time.
while read -r ASK_W ASK_H LO HI; do
    for attempt in 1 2 3; do
        xdotool windowsize "$APP_WIN" $((ASK_W + attempt - 1)) $((ASK_H + attempt - 1))
        read -r CW CH <<< "$(settled_size 5)"
        fits "$CW" "$CH" && break
        echo "asked for ${ASK_W}x${ASK_H}, attempt $attempt: the editor stayed ${CW}x${CH}"
    done
    check_size "$CW" "$CH" "$LO" "$HI" "asked for ${ASK_W}x${ASK_H}"
done <<'SIZES'
3000 2600 1680 1680
200 150 420 420
1200 700 1000 1200
700 1000 900 1400
SIZES
shoot "$APP_WIN" "$WORK/resized.png"
check_painted "$WORK/resized.png" "$CW" "$CH"

# As a user would: drag the window's bottom-right corner.
xdotool windowsize "$APP_WIN" $((840 + 2 * FRAME_LEFT)) $((610 + FRAME_TOP + FRAME_LEFT))
read -r CW CH <<< "$(settled_size)"
[ "$CW" -eq 840 ] && [ "$CH" -eq 610 ] || fail "back at 840x610: the editor is ${CW}x${CH}"
drag_corner() {
    local dx="$1" dy="$2" WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$APP_WIN")"
    xdotool mousemove --window "$APP_WIN" $((WIDTH - 2)) $((HEIGHT - 2))
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --window "$APP_WIN" $((WIDTH - 2 + dx * step / 10)) $((HEIGHT - 2 + dy * step / 10))
        sleep 0.05
    done
    xdotool mouseup 1
}
drag_corner 300 40
read -r CW CH <<< "$(settled_size)"
check_size "$CW" "$CH" 1100 1160 "dragged 300 right"
drag_corner 1000 1000
read -r CW CH <<< "$(settled_size)"
check_size "$CW" "$CH" 1680 1680 "dragged past the largest size"
shoot "$APP_WIN" "$OUT/window-largest.png"
check_painted "$OUT/window-largest.png" "$CW" "$CH"
drag_corner -1500 -1200
read -r CW CH <<< "$(settled_size)"
check_size "$CW" "$CH" 420 420 "dragged past the smallest size"
shoot "$APP_WIN" "$OUT/window-smallest.png"
check_painted "$OUT/window-smallest.png" "$CW" "$CH"

app_quit
echo "screenshots in $OUT"
