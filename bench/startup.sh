#!/usr/bin/env bash
# Start-up benchmark: the client (--quit-at-first-window: it quits at its first window's first
# paint) against a bare Qt Widgets program showing one window (bench/startup/bare_window.cpp, which
# quits at its first paint the same way), in two cases:
#   fresh HOME      nothing stored: the first window is the sign-in window;
#   stored session  a stored user record (archive + keychain item + account) and what an earlier
#                   run left: the first window is the main window (its frame and tabs; the pages
#                   module loads after it).
# Both programs mark their first paint with the same code (uikit/TRVFirstPaint.h: the first window
# painted and its frame flushed) and print it on the monotonic clock; the script takes each
# process's launch and exit on the same clock.
#
# The runs are interleaved pairs (bare, client, bare, client, ...), each client run compared with
# the bare run just before it, so that a machine whose load changes over the run affects both
# sides of a pair alike (sequential batches of one program, then the other, do not: two identical
# bare programs came out 0.72x-1.48x apart that way). Printed per case, for the first paint and for
# the exit: the median of the pairs' ratios (client / bare) with their spread (the middle half and
# the extremes), and the medians of the times themselves. Goal: at most 2x.
#
# Usage: bench/startup.sh [build-dir]   (QT_QPA_PLATFORM defaults to offscreen; set it to xcb
# with a display, or run under xvfb-run, to include the window system)
# TRV_BENCH_RUNS (default 30) sets the number of timed pairs per case (after 3 untimed ones). Both
# programs start with a fresh HOME (so both pay for the per-user caches, e.g. fontconfig's, alike).
# Run it pinned to the cores you may use (taskset -c ...), on a machine as quiet as you can get.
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
[ -x "$BUILD/talvorine" ] || scripts/build.sh "$BUILD"
cmake --build "$BUILD" --target bench_seed_session >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The reference program, built the same way as the client (same compiler, -O2); it takes the
# first-paint probe from the client's sources (Qt only).
g++ -O2 -std=c++17 -fPIC -Isrc bench/startup/bare_window.cpp $(pkg-config --cflags --libs Qt5Widgets) -o "$WORK/bare-window"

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
# The stored session is made once (its keychain item stays in the keyring) and copied afresh
# before every run, so that each run starts from the same files. It is what a user who signed in
# has: the record, and what one earlier run of the client left (its settings file with the flags
# every start writes, its log folder), so that a run does not pay for a first start.
mkdir -p "$WORK/seed/run" && chmod 700 "$WORK/seed/run"
$(envfor "$WORK/seed") "$BUILD/bench_seed_session"
$(envfor "$WORK/seed") "$BUILD/talvorine" --quit-at-first-window >/dev/null 2>&1 \
  || { echo "startup.sh: the client's run on the stored session failed" >&2; exit 1; }

if [ -n "$TRACE" ]; then
  rm -rf "$WORK/home" && mkdir -p "$WORK/home/run" && chmod 700 "$WORK/home/run"
  echo "-- fresh HOME"
  $(envfor "$WORK/home") TALVORINE_STARTUP_TRACE=1 "$BUILD/talvorine" --quit-at-first-window 2>&1 | grep '^startup'
  rm -rf "$WORK/stored" && cp -a "$WORK/seed" "$WORK/stored"
  echo "-- stored session"
  $(envfor "$WORK/stored") TALVORINE_STARTUP_TRACE=1 "$BUILD/talvorine" --quit-at-first-window 2>&1 | grep '^startup'
  exit 0
fi

python3 - "$WORK" "$BUILD" "$RUNS" <<'PY'
import os, re, shutil, statistics, subprocess, sys, time

work, build, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
bare = [work + "/bare-window"]
client = [build + "/talvorine", "--quit-at-first-window"]
# The client says which window it painted first: a stored session that did not restore (no
# keychain, say) would time the sign-in window instead, and must not pass for the main one.
mark = re.compile(rb"^first paint at (\d+) us(?: \((main|sign-in) window\))?$", re.M)

def home_fresh(d):
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d + "/run")
    os.chmod(d + "/run", 0o700)

def home_stored(d):
    shutil.rmtree(d, ignore_errors=True)
    subprocess.run(["cp", "-a", work + "/seed", d], check=True)

def launch(argv, home, window=None):
    """Runs argv once; answers (ms to the first paint, ms to the exit), both from the launch.
    `window`: the first window the client must say it painted ("main" or "sign-in")."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=home + "/run")
    t0 = time.monotonic_ns()
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.communicate()[1]
    t1 = time.monotonic_ns()
    m = mark.search(err)
    if window and m and m.group(2) != window.encode():
        sys.exit(f"{argv[0]} painted the {(m.group(2) or b'unnamed').decode()} window first, not the {window} window:\n"
                 + err.decode(errors="replace")[-2000:])
    if p.returncode != 0 or not m:
        sys.exit(f"{argv[0]} failed (status {p.returncode}, first paint {'seen' if m else 'not seen'}):\n"
                 + err.decode(errors="replace")[-2000:])
    return (int(m.group(1)) * 1000 - t0) / 1e6, (t1 - t0) / 1e6

cases = (("fresh HOME", home_fresh, "sign-in"), ("stored session", home_stored, "main"))
pairs = {name: [] for name, _, _ in cases}
for i in range(3 + runs):
    # One round: a pair for each case, the bare program first in each pair.
    for name, prepare, window in cases:
        prepare(work + "/home-bare")
        prepare(work + "/home-client")
        b = launch(bare, work + "/home-bare")
        c = launch(client, work + "/home-client", window)
        if i >= 3:
            pairs[name].append((b, c))

def spread(values):
    q = statistics.quantiles(values, n=4)
    return statistics.median(values), q[0], q[2], min(values), max(values)

print(f"{runs} interleaved pairs per case (bare window, client), ratios client / bare of each pair")
for name, _, _ in cases:
    for what, k in (("first paint", 0), ("exit", 1)):
        ratios = [c[k] / b[k] for b, c in pairs[name]]
        med, q1, q3, lo, hi = spread(ratios)
        bare_ms = statistics.median(b[k] for b, _ in pairs[name])
        client_ms = statistics.median(c[k] for _, c in pairs[name])
        verdict = "OK" if med <= 2 else "ABOVE GOAL"
        print(f"{name:15s} {what:11s}: ratio median {med:.2f}x (middle half {q1:.2f}-{q3:.2f}, all {lo:.2f}-{hi:.2f}); "
              f"bare {bare_ms:.1f} ms, client {client_ms:.1f} ms (medians); goal <= 2x {verdict}")
PY
