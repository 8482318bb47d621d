#!/usr/bin/env bash
# Starts the standalone app under a virtual display with a fresh HOME, waits for its
# main window, clicks the window's close button and checks that the app quit
# cleanly and wrote its settings file.
set -euo pipefail
APP="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"

cat > "$WORK/drive.sh" <<'INNER'
#!/usr/bin/env bash
set -u
APP="$1"
"$APP" > "$HOME/app.log" 2>&1 &
PID=$!
WIN=""
for _ in $(seq 1 200); do
    WIN="$(xdotool search --onlyvisible --name "Velmora 3" 2>/dev/null | head -n 1 || true)"
    [ -n "$WIN" ] && break
    if ! kill -0 "$PID" 2>/dev/null; then
        echo "app exited before showing its window"; cat "$HOME/app.log"; exit 1
    fi
    sleep 0.1
done
if [ -z "$WIN" ]; then
    echo "no visible window"; kill "$PID"; cat "$HOME/app.log"; exit 1
fi
sleep 1
# The window draws its own title bar; its close button is the right-most one.
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xdotool mousemove --window "$WIN" $((WIDTH - 15)) 12 click 1
for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$PID" 2>/dev/null; then
    echo "app did not quit"; kill -9 "$PID"; exit 1
fi
wait "$PID"
RC=$?
if [ "$RC" -ne 0 ]; then echo "app exited with $RC"; cat "$HOME/app.log"; exit 1; fi
INNER
chmod +x "$WORK/drive.sh"

xvfb-run -a -s "-screen 0 1280x1024x24" "$WORK/drive.sh" "$APP"

SETTINGS="$(find "$HOME/.config" -name '*.settings' 2>/dev/null | head -n 1)"
if [ -z "$SETTINGS" ]; then
    echo "no settings file written"; find "$HOME" -type f; exit 1
fi
echo "settings: $SETTINGS"
