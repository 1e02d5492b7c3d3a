#!/bin/bash
# Records in database/history/shipped-definitions.tsv every state of the shipped database text that
# may have reached a salon: each commit of HEAD's history (main's, once merged) that changed the text
# under database/ and is not recorded yet, or the commits given. Each becomes a release of the
# history with the hash of every definition it shipped and the mark its program writes; commits of
# one text are built once. A file of any recorded release then has the definitions its salon left
# as shipped brought up to date, and keeps removed what its salon removed. Run it with the build
# made, after committing a change under database/, and commit what it writes (a test fails while a
# commit is missing).
# It also writes database/history/previous-release.defs and first-release.defs, the definitions
# that turn this release's into the previous and the first release's (what the tests and benchmarks
# put back to make a file of those releases), so that they follow every change of this release's.
#
#   bash scripts/definition-history.sh [COMMIT ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${VELMORA_BUILD_DIR:-build}" && pwd)
history=database/history/shipped-definitions.tsv
# The first release, and the previous one: the last commit of the release before this one.
first=9030006
previous=98791a0
# Building a database is mostly writing it: on a memory file system where there is one.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d -p "$scratch")
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  commits=()
  for commit in "$@"; do commits+=("$(git rev-parse --verify "$commit^{commit}")"); done
else
  mapfile -t commits < <(git log --reverse --format=%H HEAD -- database ':!database/history')
fi
recorded=$(grep -E '^(release|unbuilt)' "$history" | awk -F'\t' '{print $NF}' | tr ',' '\n' || true)
# A commit without the build step of the database made no database file: none reached a salon.
unrecorded=()
for commit in "${commits[@]}"; do grep -qx "$commit" <<< "$recorded" || unrecorded+=("$commit"); done
commits=()
unbuilt=()
if [ ${#unrecorded[@]} -gt 0 ]; then
  mapfile -t builds < <(printf '%s:database/CMakeLists.txt\n' "${unrecorded[@]}" | git cat-file --batch-check)
  for i in "${!unrecorded[@]}"; do
    if [[ ${builds[$i]} == *missing ]]; then unbuilt+=("${unrecorded[$i]}"); else commits+=("${unrecorded[$i]}"); fi
  done
fi
if [ ${#unbuilt[@]} -gt 0 ]; then
  "$build/tools/vmdefs" unbuilt "$history" "$(IFS=,; echo "${unbuilt[*]}")"
fi

# The text of a commit's database folder without its history: commits of one text share a build.
text_of() {
  git ls-tree -r "$1" -- database | grep -v $'\tdatabase/history/' | git hash-object --stdin
}
# The database file that the text of a commit builds, as "$work/TEXT/salon.mdb".
build_text() {
  local commit=$1 text=$2
  mkdir -p "$work/$text"
  git archive "$commit" database | tar -x -C "$work/$text"
  if ! "$build/tools/vmdbbuild" "$work/$text/database" "$work/$text/salon.mdb" > "$work/$text/log" 2>&1; then
    echo "the database text of $commit does not build:" >&2
    cat "$work/$text/log" >&2
    return 1
  fi
}
export -f build_text
export work build

texts=()
declare -A commits_of=()
for commit in "${commits[@]}"; do
  text=$(text_of "$commit")
  [ -n "${commits_of[$text]:-}" ] || texts+=("$text")
  commits_of[$text]="${commits_of[$text]:+${commits_of[$text]},}$commit"
done
echo "${#texts[@]} texts of ${#commits[@]} commits to record"
for text in "${texts[@]}"; do echo "${commits_of[$text]%%,*} $text"; done |
  xargs -r -P "${VELMORA_JOBS:-4}" -n 2 bash -c 'build_text "$1" "$2"' _
# In the order the commits were made, so that the latest of equal releases is the newest.
for text in "${texts[@]}"; do
  "$build/tools/vmdefs" record "$history" "${commits_of[$text]}" "$work/$text/salon.mdb"
  rm -rf "${work:?}/$text"
done

"$build/tools/vmdbbuild" database "$work/current.mdb" > /dev/null
for release in first previous; do
  mkdir -p "$work/$release"
  git archive "${!release}" database | tar -x -C "$work/$release"
  "$build/tools/vmdbbuild" "$work/$release/database" "$work/$release.mdb" > /dev/null
  "$build/tools/vmdefs" diff "$work/$release.mdb" "$work/current.mdb" "$work/$release-release.defs"
  cp "$work/$release-release.defs" "database/history/$release-release.defs"
done
