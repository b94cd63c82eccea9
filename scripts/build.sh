#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [--asan] [build-dir]
# Environment: TRV_JOBS (parallel jobs; default all cores), TRV_BUILD_TYPE (default Release: -O2
# without debug information; RelWithDebInfo for a debugger, in a folder of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
TYPE=${TRV_BUILD_TYPE:-Release}
if [ "${1:-}" = "--asan" ]; then TYPE=Asan; shift; fi
BUILD=${1:-build}
[ "$TYPE" = "Asan" ] && [ -z "${1:-}" ] && BUILD=build-asan
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD
# Debug information names the working directory; without this a build in another folder (CI's
# fresh clone, a second worktree) would get no hits.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# Precompiled headers are cacheable only with these (their time stamps and macros are checked by
# the compiler itself).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" >/dev/null
# CMake 3.25's Ninja generator does not re-run AUTOMOC when a globbed header with Q_OBJECT is
# added to an existing build folder; dropping the stamps makes moc look again (it only rewrites
# what changed, so an unchanged tree rebuilds nothing).
find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD" -j"${TRV_JOBS:-$(nproc)}"
