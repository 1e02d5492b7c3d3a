#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmora and Kelvane need, and
# fetches the database engine's sources (scripts/fetch-sqlcipher.sh, which the build also calls).
# Safe to run again: when everything is present it does nothing. Recommended packages come too
# (icon theme, fonts): the windows and their tests expect a desktop-like set.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  # printing: the web view's engine prints to a PDF file, poppler draws its pages for the preview
  libwebkit2gtk-4.0-dev libpoppler-glib-dev
  libssl-dev
  libcurl4-openssl-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick fonts-dejavu-core
  adwaita-icon-theme librsvg2-common shared-mime-info
  # the database layer's fuzz target: clang with libFuzzer and the sanitizers' runtimes
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
bash "$(dirname "$0")/fetch-sqlcipher.sh" >/dev/null
