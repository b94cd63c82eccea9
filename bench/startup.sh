#!/usr/bin/env bash
# Start-up benchmark: the client from launch to its first window (--quit-at-first-window, a fresh
# HOME for every run) against a bare Qt Widgets program showing one window, timed with hyperfine;
# prints the ratio of the means (goal: at most 2x).
#
# Usage: bench/startup.sh [build-dir]   (QT_QPA_PLATFORM defaults to offscreen; set it to xcb
# with a display, or run under xvfb-run, to include the window system)
# TRV_BENCH_RUNS (default 30) sets the number of timed runs. Both programs start with a fresh HOME
# (so both pay for the per-user caches, e.g. fontconfig's, alike).
# bench/startup.sh --trace prints the client's own start-up steps with their times instead.
set -euo pipefail
cd "$(dirname "$0")/.."
TRACE=""
if [ "${1:-}" = "--trace" ]; then TRACE=1; shift; fi
BUILD=${1:-build}
RUNS=${TRV_BENCH_RUNS:-30}
command -v hyperfine >/dev/null || { echo "hyperfine missing (scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$BUILD/talvorine" ] || scripts/build.sh "$BUILD"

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
CLIENT_ENV="env HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share XDG_CACHE_HOME=$WORK/home/.cache XDG_RUNTIME_DIR=$WORK/home/run"
FRESH="rm -rf $WORK/home && mkdir -p $WORK/home/run && chmod 700 $WORK/home/run"

if [ -n "$TRACE" ]; then
  eval "$FRESH"
  $CLIENT_ENV TALVORINE_STARTUP_TRACE=1 "$BUILD/talvorine" --quit-at-first-window 2>&1 | grep '^startup'
  exit 0
fi

hyperfine --shell=bash --warmup 3 --runs "$RUNS" --export-json "$WORK/result.json" \
  --prepare "$FRESH" \
  -n "bare Qt Widgets window (fresh HOME)" "$CLIENT_ENV $WORK/bare-window" \
  -n "client to its first window (fresh HOME)" "$CLIENT_ENV $BUILD/talvorine --quit-at-first-window"

python3 - "$WORK/result.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
bare, client = r[0]["mean"], r[1]["mean"]
ratio = client / bare
print(f"bare {bare*1000:.1f} ms, client {client*1000:.1f} ms: ratio {ratio:.2f}x (goal <= 2x) "
      + ("OK" if ratio <= 2 else "ABOVE GOAL"))
PY
