#!/usr/bin/env bash
# Start-up benchmark: the client from launch to its first window (--quit-at-first-window) against
# a bare Qt Widgets program showing one window, timed with hyperfine, in two cases:
#   fresh HOME      nothing stored: the first window is the sign-in window;
#   stored session  a stored user record (archive + keychain item + account): the first window is
#                   the main window (its frame and tabs; the pages module loads after it).
# Prints the ratio of the means for each case (goal: at most 2x).
#
# Usage: bench/startup.sh [build-dir]   (QT_QPA_PLATFORM defaults to offscreen; set it to xcb
# with a display, or run under xvfb-run, to include the window system)
# TRV_BENCH_RUNS (default 30) sets the number of timed runs. Both programs start with a fresh HOME
# (so both pay for the per-user caches, e.g. fontconfig's, alike).
# bench/startup.sh --trace prints the client's own start-up steps with their times instead (both cases).
# The stored-session case needs a keychain: the script runs itself inside
# `dbus-run-session -- scripts/with-keyring.sh` when no unlocked keyring is there.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${GNOME_KEYRING_CONTROL:-}" ] && [ -z "${TRV_BENCH_IN_KEYRING:-}" ] && command -v dbus-run-session >/dev/null; then
  TRV_BENCH_IN_KEYRING=1 exec dbus-run-session -- scripts/with-keyring.sh "$0" "$@"
fi
TRACE=""
if [ "${1:-}" = "--trace" ]; then TRACE=1; shift; fi
BUILD=${1:-build}
RUNS=${TRV_BENCH_RUNS:-30}
command -v hyperfine >/dev/null || { echo "hyperfine missing (scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$BUILD/talvorine" ] || scripts/build.sh "$BUILD"
cmake --build "$BUILD" --target bench_seed_session >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The reference program, built the same way as the client (same compiler, -O2).
g++ -O2 -std=c++17 -fPIC bench/startup/bare_window.cpp $(pkg-config --cflags --libs Qt5Widgets) -o "$WORK/bare-window"

# The client needs the service's public key: a throw-away pair in a settings override.
openssl genrsa -out "$WORK/key.pem" 1024 2>/dev/null
openssl rsa -in "$WORK/key.pem" -pubout -out "$WORK/pub.pem" 2>/dev/null
python3 - "$WORK" <<'PY'
import json, sys
w = sys.argv[1]
pem = open(w + "/pub.pem", "rb").read()
json.dump({"RSA_PUBLICKEY": ",".join(str(b) for b in pem)}, open(w + "/info.json", "w"))
PY

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export TALVORINE_INFO="$WORK/info.json"
# envfor DIR: the environment of a client (or the bare program) whose HOME is DIR.
envfor() { echo "env HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache XDG_RUNTIME_DIR=$1/run"; }
FRESH="rm -rf $WORK/home && mkdir -p $WORK/home/run && chmod 700 $WORK/home/run"
# The stored session is made once (its keychain item stays in the keyring) and copied afresh
# before every run, so that each run starts from the same files.
mkdir -p "$WORK/seed/run" && chmod 700 "$WORK/seed/run"
$(envfor "$WORK/seed") "$BUILD/bench_seed_session"
STORED="rm -rf $WORK/stored && cp -a $WORK/seed $WORK/stored"

if [ -n "$TRACE" ]; then
  eval "$FRESH"
  echo "-- fresh HOME"
  $(envfor "$WORK/home") TALVORINE_STARTUP_TRACE=1 "$BUILD/talvorine" --quit-at-first-window 2>&1 | grep '^startup'
  eval "$STORED"
  echo "-- stored session"
  $(envfor "$WORK/stored") TALVORINE_STARTUP_TRACE=1 "$BUILD/talvorine" --quit-at-first-window 2>&1 | grep '^startup'
  exit 0
fi

hyperfine --shell=bash --warmup 3 --runs "$RUNS" --export-json "$WORK/result.json" \
  --prepare "$FRESH" -n "bare Qt Widgets window (fresh HOME)" "$(envfor "$WORK/home") $WORK/bare-window" \
  --prepare "$FRESH" -n "client to its first window (fresh HOME)" "$(envfor "$WORK/home") $BUILD/talvorine --quit-at-first-window" \
  --prepare "$STORED" -n "client to its first window (stored session)" "$(envfor "$WORK/stored") $BUILD/talvorine --quit-at-first-window"

python3 - "$WORK/result.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
bare = r[0]["mean"]
for name, res in (("fresh HOME", r[1]), ("stored session", r[2])):
    ratio = res["mean"] / bare
    print(f"{name}: bare {bare*1000:.1f} ms, client {res['mean']*1000:.1f} ms: ratio {ratio:.2f}x (goal <= 2x) "
          + ("OK" if ratio <= 2 else "ABOVE GOAL"))
PY
