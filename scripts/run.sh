#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora on the shipped demonstration database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build=${VELMORA_BUILD_DIR:-$root/build}
cd "$build/run"
exec ./velmora "$@"
