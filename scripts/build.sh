#!/usr/bin/env bash
# Configures (when the build folder is new or of another build type) and builds.
# Usage: scripts/build.sh [--asan] [build-dir] [--target NAME]...
#   --target NAME   build only NAME and what it needs (repeatable; default: everything, tests
#                   included, as CI and scripts/test.sh need). scripts/run.sh builds the client
#                   (talvorine_app: the executable and the modules it loads) and devservice.
# Environment: TRV_JOBS (parallel jobs; default all cores), TRV_BUILD_TYPE (default Release: -O2
# without debug information; RelWithDebInfo for a debugger, in a folder of its own).
# A build with nothing changed does nothing (no moc, no compile, no link); adding or removing a
# header makes AUTOMOC look again (cmake/MocHeaders.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
TYPE=${TRV_BUILD_TYPE:-Release}
BUILD=""
TARGETS=()
while [ $# -gt 0 ]; do
  case "$1" in
  --asan) TYPE=Asan ;;
  --target)
    [ $# -ge 2 ] || { echo "build.sh: --target needs a name" >&2; exit 2; }
    TARGETS+=(--target "$2")
    shift
    ;;
  -*) echo "usage: scripts/build.sh [--asan] [build-dir] [--target NAME]..." >&2; exit 2 ;;
  *) BUILD=$1 ;;
  esac
  shift
done
if [ -z "$BUILD" ]; then
  BUILD=build
  [ "$TYPE" = "Asan" ] && BUILD=build-asan
fi
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD
# Debug information names the working directory; without this a build in another folder (CI's
# fresh clone, a second worktree) would get no hits.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# Precompiled headers are cacheable only with these (their time stamps and macros are checked by
# the compiler itself).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Configured once per folder and type; afterwards the build itself re-runs CMake when a list file
# changed or a globbed folder gained or lost a file (CONFIGURE_DEPENDS).
if [ ! -f "$BUILD/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$TYPE" "$BUILD/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" >/dev/null
fi
cmake --build "$BUILD" -j"${TRV_JOBS:-$(nproc)}" "${TARGETS[@]}"
