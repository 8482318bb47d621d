#!/usr/bin/env bash
# The real app, end to end, driven as a user would under a virtual display: load an
# SFZ instrument through "LOAD SFZ/REX" and the app's file dialog, play a key of the
# on-screen keyboard and hear it at the pitch the instrument implies, save the bank,
# load a bank back, step to the next patch and back, and visit the three pages.
# The app's sound goes through ALSA's file plugin into a pipe that the test analyses.
# Screenshots go into OUTDIR; a blank one fails the test.
#   app_e2e.sh APP OUTDIR
set -euo pipefail
source "$(dirname "$0")/app/session.sh"
app_run_under_xvfb "$@"
shift
APP="$1"
app_begin "$2"

# Two instruments over one sine of 441 Hz: "tone" has it at key 69, "low" at key 81,
# so key 60 sounds 441 * 2^(-9/12) = 262.22 Hz in the first and
# 441 * 2^(-21/12) = 131.11 Hz in the second.
KITS="$WORK/Instruments/Sine Kit/"
"$PYTHON" "$APP_TOOLS/instrument.py" "$KITS" tone 441 69
"$PYTHON" "$APP_TOOLS/instrument.py" "$KITS" low 441 81
KEY60_TONE=262.22
KEY60_LOW=131.11
mkdir -p "$WORK/Banks"

audio_start "$WORK/audio.fifo" "$WORK/audio.log"
app_start "$APP"
xdotool windowmove --sync "$APP_WIN" 0 0
read -r W H <<< "$(window_size "$APP_WIN")"
app_measure_frame "$WORK/start.png" "$W"
read -r CW CH <<< "$(client_size)"
[ "$CW" -eq 840 ] && [ "$CH" -eq 610 ] || fail "the editor is ${CW}x${CH}, expected 840x610"

# Where the controls are at the editor's design size: the main page at (289, 237), the
# keyboard strip at (0, 481) with its keyboard at (111, 17), 22-pixel white keys from
# key 48, so key 60 is the eighth white key.
MAIN_X=289
MAIN_Y=237
INSTRUMENT_AT="$((MAIN_X + 179 + 40)) $((MAIN_Y + 15 + 7))"
BANK_LOAD_AT="$((MAIN_X + 3 + 20)) $((MAIN_Y + 15 + 7))"
BANK_SAVE_AT="$((MAIN_X + 44 + 20)) $((MAIN_Y + 15 + 7))"
PREVIOUS_AT="$((MAIN_X + 98 + 5)) $((MAIN_Y + 7))"
NEXT_AT="$((MAIN_X + 153 + 5)) $((MAIN_Y + 7))"
# The text of the patch list (0, 30, 264, 31), without its frame and arrow, which
# change with focus and hover.
PATCH_LIST_TEXT="$((FRAME_LEFT + MAIN_X + 4)) $((FRAME_TOP + MAIN_Y + 30 + 5)) 200 21"
KEY60_AT="$((111 + 7 * 22 + 11)) $((481 + 17 + 90))"
MAIN_PAGE_AT="$((288 + 44)) $((214 + 9))"
MATRIX_PAGE_AT="$((377 + 43)) $((214 + 9))"
SEQUENCER_PAGE_AT="$((465 + 44)) $((214 + 9))"
# The pages' own rectangles in the screenshots: the main and matrix pages at
# (289, 237, 264, 193), the wider sequencer page at (260, 237, 322, 193).
declare -A PAGE_RECT=(
    [main]="$((FRAME_LEFT + 289)) $((FRAME_TOP + 237)) 264 193"
    [matrix]="$((FRAME_LEFT + 289)) $((FRAME_TOP + 237)) 264 193"
    [sequencer]="$((FRAME_LEFT + 260)) $((FRAME_TOP + 237)) 322 193"
)

# Answers the app's file dialog titled TITLE with PATH, typed as a user would. JUCE
# shows the desktop's dialog (zenity, kdialog) where one is installed and its own
# otherwise; its own takes the path in its file name box at the bottom and needs a
# second Return once the path has been taken in.
answer_dialog() {
    local title="$1" path="$2" dialog="" end=$((SECONDS + 20))
    while [ -z "$dialog" ]; do
        [ "$SECONDS" -ge "$end" ] && fail "no dialog \"$title\" appeared"
        dialog="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)"
        [ -z "$dialog" ] && sleep 0.1
    done
    sleep 0.5
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    local own=0
    if [ "$(xdotool getwindowpid "$dialog" 2>/dev/null || echo "$APP_PID")" = "$APP_PID" ]; then
        own=1
        echo "\"$title\": the app's own dialog"
        xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
        xdotool key ctrl+a
    else
        # A desktop dialog: the location entry takes a whole path.
        echo "\"$title\": a desktop dialog"
        xdotool key ctrl+l
        sleep 0.3
    fi
    xdotool type --delay 10 "$path"
    sleep 0.2
    xdotool key Return
    local gone="! xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1"
    # The app's own dialog stays open after the first Return; a stray Return after
    # a dialog has closed would reach the button that opened it.
    if [ "$own" -eq 1 ] && ! poll 2 bash -c "$gone"; then
        xdotool key Return
    fi
    poll 20 bash -c "$gone" || fail "the dialog \"$title\" did not close"
    # The app acts on the choice after the dialog has gone. Under a display without a
    # window manager the first click after a dialog is lost: give it to the editor's
    # bare top-left corner.
    sleep 0.5
    click_editor 5 5
    sleep 0.2
}

# Clicks the editor at X Y to open the dialog titled TITLE. On a loaded machine a click
# soon after another dialog has closed can still be lost, so it is repeated while no
# dialog shows; once the app's dialog is up it is modal and takes no further clicks.
click_for_dialog() {
    local title="$1" x="$2" y="$3" attempt
    for attempt in 1 2 3 4; do
        click_editor "$x" "$y"
        poll 5 bash -c "xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1" && return 0
        echo "no dialog \"$title\" after click $attempt"
    done
    fail "no dialog \"$title\" appeared"
}

# Holds key 60 and checks that the app plays it at the given pitch, then that it
# falls silent after the key is released.
play_key60() {
    local hz="$1" what="$2" mark
    mark="$(audio_mark)"
    xdotool mousemove --window "$APP_WIN" $((FRAME_LEFT + ${KEY60_AT% *})) $((FRAME_TOP + ${KEY60_AT#* })) mousedown 1
    local rc=0
    "$PYTHON" "$APP_TOOLS/audio_expect.py" "$AUDIO_LOG" tone "$mark" "$hz" 20 || rc=$?
    xdotool mouseup 1
    [ "$rc" -eq 0 ] || fail "$what: key 60 was not heard at $hz Hz"
    mark="$(audio_mark)"
    "$PYTHON" "$APP_TOOLS/audio_expect.py" "$AUDIO_LOG" silence "$mark" 20 || fail "$what: still sounding after the key was released"
}

patch_list_digest() {
    shoot "$APP_WIN" "$WORK/list.png"
    "$PYTHON" "$APP_TOOLS/shot.py" digest "$WORK/list.png" $PATCH_LIST_TEXT
}

# Waits until the patch list has settled looking different from (or, with "same",
# the same as) a digest; prints the new digest.
await_list() {
    local how="$1" digest="$2" what="$3" now last="" end=$((SECONDS + 15))
    while :; do
        now="$(patch_list_digest)"
        if [ "$now" = "$last" ]; then
            if { [ "$how" = other ] && [ "$now" != "$digest" ]; } || { [ "$how" = same ] && [ "$now" = "$digest" ]; }; then
                echo "$now"
                return 0
            fi
        fi
        last="$now"
        [ "$SECONDS" -ge "$end" ] && { cp "$WORK/list.png" "$OUT/failed-list.png"; fail "$what"; }
        sleep 0.2
    done
}

# 1. Without an instrument the app is silent.
echo "step 1: silence before an instrument is loaded"
"$PYTHON" "$APP_TOOLS/audio_expect.py" "$AUDIO_LOG" silence 0 20 || fail "the app is not silent before an instrument is loaded"

# 2. Load the instrument through the dialog and play it.
echo "step 2: load tone.sfz and play key 60"
click_for_dialog "Load SFZ/REX" $INSTRUMENT_AT
answer_dialog "Load SFZ/REX" "${KITS}tone.sfz"
play_key60 "$KEY60_TONE" "tone.sfz"

# 3. Save the bank: the current patch names the instrument's folder and file.
echo "step 3: save the bank"
click_for_dialog "Save Bank" $BANK_SAVE_AT
answer_dialog "Save Bank" "$WORK/Banks/saved.fxb"
poll 15 bash -c "[ \"\$(stat -c %s '$WORK/Banks/saved.fxb' 2>/dev/null)\" = 1636040 ]" \
    || fail "the bank was not saved as a whole bank file"
"$PYTHON" "$APP_TOOLS/fxb.py" expect "$WORK/Banks/saved.fxb" 0 "$KITS" tone.sfz || fail "the saved bank"

# 4. Load a bank made from it in which patch 0 "Sine High" plays "tone" and
#    patch 1 "Sine Low" plays "low".
echo "step 4: load a bank"
"$PYTHON" "$APP_TOOLS/fxb.py" derive "$WORK/Banks/saved.fxb" "$WORK/Banks/two.fxb" \
    0 "Sine High" tone.sfz 1 "Sine Low" low.sfz
"$PYTHON" "$APP_TOOLS/fxb.py" show "$WORK/Banks/two.fxb"
BEFORE="$(await_list other "" "the patch list does not settle")"
click_for_dialog "Load Bank" $BANK_LOAD_AT
answer_dialog "Load Bank" "$WORK/Banks/two.fxb"
HIGH="$(await_list other "$BEFORE" "the patch list did not change after the bank was loaded")"
cp "$WORK/list.png" "$OUT/page-main-bank.png"
check_not_blank "$OUT/page-main-bank.png" ${PAGE_RECT[main]}
play_key60 "$KEY60_TONE" "patch 0 of the loaded bank"

# 5. Next patch and back: the list shows the other name, the other instrument plays.
echo "step 5: next patch and back"
click_editor $NEXT_AT
await_list other "$HIGH" "the patch list still shows patch 0 after \">\"" > /dev/null
play_key60 "$KEY60_LOW" "patch 1 after \">\""
click_editor $PREVIOUS_AT
await_list same "$HIGH" "the patch list does not show patch 0 again after \"<\"" > /dev/null
play_key60 "$KEY60_TONE" "patch 0 after \"<\""

# 6. The three pages: each shows something of its own where it stands.
echo "step 6: the pages"
declare -A PAGE_DIGESTS
for page in sequencer matrix main; do
    case "$page" in
        sequencer) click_editor $SEQUENCER_PAGE_AT ;;
        matrix) click_editor $MATRIX_PAGE_AT ;;
        main) click_editor $MAIN_PAGE_AT ;;
    esac
    sleep 0.5
    shoot "$APP_WIN" "$OUT/page-$page.png"
    "$PYTHON" "$APP_TOOLS/shot.py" check "$OUT/page-$page.png" ${PAGE_RECT[$page]} \
        || fail "the $page page shows nothing"
    PAGE_DIGESTS[$page]="$("$PYTHON" "$APP_TOOLS/shot.py" digest "$OUT/page-$page.png" ${PAGE_RECT[main]})"
done
[ "${PAGE_DIGESTS[main]}" != "${PAGE_DIGESTS[sequencer]}" ] || fail "the sequencer page looks like the main page"
[ "${PAGE_DIGESTS[main]}" != "${PAGE_DIGESTS[matrix]}" ] || fail "the matrix page looks like the main page"
[ "${PAGE_DIGESTS[sequencer]}" != "${PAGE_DIGESTS[matrix]}" ] || fail "the matrix page looks like the sequencer page"

app_quit
echo "screenshots in $OUT"
