#!/usr/bin/env bash
# Runs the processor's threaded tests (a rendering thread against program changes) under
# ThreadSanitizer and AddressSanitizer. Separate from CTest: each mode needs its own full
# build of the plug-in, JUCE included.
#   tests/processor_sanitize.sh [thread|address|both] [gtest filter]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
velmora_ccache_env "$ROOT"
MODE="${1:-both}"
FILTER="${2:-ProgramChange*:BlockDriver*:OutputStage*:EndToEnd*:Arpeggiator*:BlockModulation*:*RexEndToEnd*}"
JOBS="${VELMORA_JOBS:-4}"
# The editor's tests (construction, refresh from other threads, teardown) run whole.
EDITOR_FILTER="${VELMORA_EDITOR_FILTER:-*}"

run_mode() {
    local mode="$1" dir option
    case "$mode" in
        thread)  dir="$ROOT/build-tsan";  option="-DVELMORA_TSAN=ON" ;;
        address) dir="$ROOT/build-asan";  option="-DVELMORA_SANITIZE=ON" ;;
        *) echo "unknown mode $mode" >&2; exit 2 ;;
    esac
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" >/dev/null
    cmake --build "$dir" -j "$JOBS" --target velmora_tests velmora_editor_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/tests/velmora_tests" --gtest_filter="$FILTER" --gtest_repeat="${VELMORA_REPEAT:-3}"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/tests/velmora_editor_tests" --gtest_filter="$EDITOR_FILTER"
}

if [ "$MODE" = both ]; then
    run_mode thread
    run_mode address
else
    run_mode "$MODE"
fi
echo "Sanitized processor and editor tests passed ($MODE)."
