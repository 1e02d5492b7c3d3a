#!/bin/bash
# Adds to database/history/shipped-definitions.tsv the hashes of the definitions that the database
# text of each given commit builds (default: the releases named below and the work tree), so that
# a file of any of those releases has its unchanged definitions brought up to date. Run after a
# change to reports, saved queries, options, messages, scripts or rights, with the build made.
#
#   bash scripts/definition-history.sh [COMMIT ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BUILD_DIR:-build}
history=database/history/shipped-definitions.tsv
# The last commits of the earlier releases.
releases=(9030006 98791a0)
[ $# -gt 0 ] && releases=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hashes="$work/hashes"
: > "$hashes"
for commit in "${releases[@]}"; do
  mkdir -p "$work/$commit"
  git archive "$commit" database | tar -x -C "$work/$commit"
  "$build/tools/vmdbbuild" "$work/$commit/database" "$work/$commit/salon.mdb"
  "$build/tools/vmdefs" hashes "$work/$commit/salon.mdb" >> "$hashes"
done
"$build/tools/vmdbbuild" database "$work/current.mdb"
"$build/tools/vmdefs" hashes "$work/current.mdb" >> "$hashes"
{ grep '^#' "$history"; { grep -v '^#' "$history" || true; cat "$hashes"; } | sort -u; } > "$work/history"
cp "$work/history" "$history"
