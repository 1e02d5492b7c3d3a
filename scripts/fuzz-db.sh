#!/usr/bin/env bash
# Builds the database layer's fuzz target (build type Fuzz: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $VELMORA_FUZZ_BUILD_DIR), makes its seeds
# from the tests and runs it for $VELMORA_FUZZ_SECONDS seconds (60 unless set). A crash, a
# sanitizer report (a leak included) or an exception that is not the layer's own fails the run;
# the input that caused it is left in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${VELMORA_FUZZ_SECONDS:-60}
bash "$root/scripts/install-deps.sh"
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-ccache}
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF
fi
cmake --build "$build" --parallel "${VELMORA_JOBS:-$(nproc)}" --target db_fuzzer db_fuzz_corpus

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/fuzz/db_fuzz_corpus" "$corpus" "$root"/tests/platform/db/*.cpp "$root"/tests/platform/db/jet/*.cpp
cp "$root"/tests/platform/db/fuzz/seeds/* "$corpus"/
cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/db_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
  -print_final_stats=1 "$corpus"
