#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan, in build-fuzz/) and runs each one.
# Usage: scripts/fuzz.sh [seconds]      each target runs `seconds` (default 60) or FUZZ_RUNS inputs
#                                       (default 1000000), whichever ends first
# Environment: FUZZ_SEED (a fixed libFuzzer seed: each target then starts from its seed corpus
#              alone, in a fresh BUILD/corpus-seed-N/, with Qt's hash seed fixed, so a run is the
#              same sequence of inputs on every machine and a longer run on the same seed covers a
#              shorter one: CI uses this; unset, every run explores anew and keeps its corpus),
#              FUZZ_RUNS, FUZZ_JOBS (targets run at once; default half the cores, at least 1),
#              TRV_JOBS (parallel compile jobs of the build, as in scripts/build.sh; default all cores),
#              FUZZ_BUILD (build folder; default build-fuzz), FUZZ_MIN_CORES (default 4): on a
#              machine with fewer cores nothing is built or run (the clang build alone would take
#              a quarter of CI's time on two cores); the seed corpora still replay under ctest
#              in the normal build (label "fuzz").
# The seed corpora in fuzz/corpus/<target>/ are read, never written: new inputs go to
# BUILD/corpus/<target>/, findings to BUILD/findings/, each target's output to BUILD/logs/.
# Exits non-zero when a target fails (a crash, a sanitizer report, a broken check, a leak).
set -uo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
RUNS=${FUZZ_RUNS:-1000000}
BUILD=${FUZZ_BUILD:-build-fuzz}
CORES=$(nproc)
JOBS=${FUZZ_JOBS:-$(( CORES / 2 > 0 ? CORES / 2 : 1 ))}
MIN_CORES=${FUZZ_MIN_CORES:-4}
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi
if [ "$CORES" -lt "$MIN_CORES" ]; then
  echo "Fuzzing skipped: $CORES cores (libFuzzer runs from $MIN_CORES); the seed corpora replay under ctest (label fuzz)"
  exit 0
fi

# clang with the libFuzzer and sanitizer runtimes.
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" || exit 1
fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD
# As in scripts/build.sh: a build in another folder (CI's fresh clone) gets the cache's hits.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# Precompiled headers are cacheable only with these (their time stamps and macros are checked by
# the compiler itself).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null || exit 1
cmake --build "$BUILD" -j"${TRV_JOBS:-$CORES}" || exit 1

TARGETS=()
for src in fuzz/targets/*.cpp; do TARGETS+=("$(basename "$src" .cpp)"); done
mkdir -p "$BUILD/logs" "$BUILD/findings"
# Leak checks per input; fuzz/lsan.supp names the leaks inside Qt and OpenSSL that are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

SEED_ARGS=()
CORPUS="$BUILD/corpus"
if [ -n "${FUZZ_SEED:-}" ]; then
  if ! [[ "$FUZZ_SEED" =~ ^[0-9]+$ ]] || [ "$FUZZ_SEED" -lt 1 ]; then
    echo "FUZZ_SEED must be a positive number" >&2
    exit 2
  fi
  SEED_ARGS=(-seed="$FUZZ_SEED")
  CORPUS="$BUILD/corpus-seed-$FUZZ_SEED"
  rm -rf "$CORPUS"
  export QT_HASH_SEED=0
fi

run_one() {
  local t=$1
  mkdir -p "$CORPUS/$t"
  "$BUILD/$t" "${SEED_ARGS[@]}" -max_total_time="$SECONDS_EACH" -runs="$RUNS" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t-" "$CORPUS/$t" "fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1
}

echo "Fuzzing ${#TARGETS[@]} targets, ${SECONDS_EACH}s or $RUNS runs each, $JOBS at a time${FUZZ_SEED:+, seed $FUZZ_SEED}"
pids=()
for t in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_one "$t" &
  pids+=("$!")
done
failed=0
printf '%-22s %10s %8s %8s  %s\n' target runs cov ft result
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  wait "${pids[$i]}"
  rc=$?
  log="$BUILD/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov: ' | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  if [ "$rc" -ne 0 ]; then
    result="FAILED (exit $rc, log $log)"
    failed=1
  fi
  printf '%-22s %10s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "Findings (inputs that reproduce with: $BUILD/<target> <file>):" >&2
  ls -1 "$BUILD/findings" >&2
fi
exit "$failed"
