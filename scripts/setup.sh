#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing)
# and sets up ccache. Sourced by run.sh and test.sh.

VELMORA_PACKAGES=(make cmake g++ pkg-config juce-modules-source fonts-dejavu-core fonts-liberation2
                  libgtest-dev libbenchmark-dev xvfb xauth xdotool ccache clang)

velmora_install_packages() {
    local missing=()
    for p in "${VELMORA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

velmora_ccache_env() {
    local root="$1"
    export CCACHE_BASEDIR="$root"
    export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
}

velmora_jobs() {
    nproc 2>/dev/null || echo 2
}
