#!/bin/bash
# Adds to database/history/shipped-definitions.tsv the hashes of the definitions that the database
# text of each given commit builds (default: the releases named below and the work tree), so that
# a file of any of those releases has its unchanged definitions brought up to date. Run after a
# change to reports, saved queries, options, messages, scripts or rights, with the build made.
# It also writes database/history/previous-release.defs, the definitions that turn this release's
# into the previous release's (what the tests and benchmarks put back to make a file of that
# release), so that the file follows every change of this release's definitions.
#
#   bash scripts/definition-history.sh [COMMIT ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BUILD_DIR:-build}
history=database/history/shipped-definitions.tsv
# The last commits of the earlier releases; the previous release is the last of them.
previous=98791a0
releases=(9030006 "$previous")
[ $# -gt 0 ] && releases=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The database file that the database text of a commit builds, as "$work/COMMIT/salon.mdb".
build_release() {
  [ -f "$work/$1/salon.mdb" ] && return
  mkdir -p "$work/$1"
  git archive "$1" database | tar -x -C "$work/$1"
  "$build/tools/vmdbbuild" "$work/$1/database" "$work/$1/salon.mdb"
}

hashes="$work/hashes"
: > "$hashes"
for commit in "${releases[@]}"; do
  build_release "$commit"
  "$build/tools/vmdefs" hashes "$work/$commit/salon.mdb" >> "$hashes"
done
"$build/tools/vmdbbuild" database "$work/current.mdb"
"$build/tools/vmdefs" hashes "$work/current.mdb" >> "$hashes"
{ grep '^#' "$history"; { grep -v '^#' "$history" || true; cat "$hashes"; } | sort -u; } > "$work/history"
cp "$work/history" "$history"

build_release "$previous"
"$build/tools/vmdefs" diff "$work/$previous/salon.mdb" "$work/current.mdb" "$work/previous-release.defs"
cp "$work/previous-release.defs" database/history/previous-release.defs
