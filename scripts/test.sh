#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test with ctest.
# Keychain tests need a Secret Service: the run happens inside a private D-Bus session with an
# unlocked gnome-keyring-daemon of its own.
# Usage: scripts/test.sh [--asan] [ctest args...]
set -euo pipefail
cd "$(dirname "$0")/.."
ASAN=""
if [ "${1:-}" = "--asan" ]; then ASAN="--asan"; shift; fi
scripts/deps.sh
scripts/build.sh $ASAN
BUILD=build
if [ -n "$ASAN" ]; then
  BUILD=build-asan
  # The test programs choose the DWARF unwinder for allocations themselves (tests/support/TestMain.cpp):
  # set here, it reached devservice too, where a request that queues half an hour of subtitle
  # lines took 12 s on a quiet machine and over 15 s under load.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
  export UBSAN_OPTIONS="print_stacktrace=1"
fi
# Twice as many entries as cores: the e2e shards spend most of their time waiting on devservice
# and on page loads (about a quarter of a core each), so one entry per core left cores idle. Under
# the sanitizers every entry keeps its core busy: one per core there. TRV_TEST_JOBS sets it (a
# ctest -j given after the script's own arguments wins as well).
if [ -n "$ASAN" ]; then
  JOBS=${TRV_TEST_JOBS:-$(nproc)}
else
  JOBS=${TRV_TEST_JOBS:-$(( $(nproc) * 2 ))}
fi
exec dbus-run-session -- scripts/with-keyring.sh ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 300 "$@"
