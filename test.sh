#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
velmora_install_packages
velmora_ccache_env "$ROOT"
JOBS="$(velmora_jobs)"

# 1. The full build: engine, plug-in, standalone app, tests and benchmarks.
BUILD="$ROOT/build"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"

# 2. The engine again under AddressSanitizer and UndefinedBehaviorSanitizer.
SAN="$ROOT/build-sanitize"
cmake -S "$ROOT" -B "$SAN" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_ENGINE_ONLY=ON -DVELMORA_SANITIZE=ON
cmake --build "$SAN" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$SAN" --output-on-failure -j "$JOBS"

# 3. The processor's threaded tests (audio blocks against program changes) under
#    ThreadSanitizer and AddressSanitizer.
VELMORA_JOBS="$JOBS" VELMORA_REPEAT=1 "$ROOT/tests/processor_sanitize.sh" both

# 4. Fuzz targets, for a bounded time, where clang is present.
if command -v clang++ >/dev/null 2>&1 && [ -f "$ROOT/tests/fuzz/CMakeLists.txt" ]; then
    FUZZ="$ROOT/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_ENGINE_ONLY=ON -DVELMORA_FUZZ=ON
    cmake --build "$FUZZ" -j "$JOBS"
    ctest --test-dir "$FUZZ" --output-on-failure -L fuzz
fi
echo "All tests passed."
