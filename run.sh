#!/usr/bin/env bash
# Installs what is missing, builds and starts the standalone app.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
velmora_install_packages
velmora_ccache_env "$ROOT"

BUILD="$ROOT/build"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --target Velmora_Standalone -j "$(velmora_jobs)"
exec "$BUILD/Velmora_artefacts/RelWithDebInfo/Standalone/Velmora 3"
