#!/usr/bin/env bash
# Configures and builds everything into build/ (or $VELMORA_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-ccache}
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${VELMORA_BUILD_TYPE:-Release} \
    -DVELMORA_UNITY=${VELMORA_UNITY:-OFF} "$@"
fi
cmake --build "$build" --parallel "${VELMORA_JOBS:-$(nproc)}"
