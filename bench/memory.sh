#!/usr/bin/env bash
# Idle-memory benchmark: the client signed in (main window, its tab pages, the messaging page
# online) against a bare QtWebKit program with two pages, in the same run, runs interleaved
# (client, reference, client, reference...), both on one X display, both with a fresh HOME. The
# display is $DISPLAY when set, else a private Xvfb that the script starts and stops; the window
# system's libraries are part of what a user's client maps, so this is the measured case.
# --offscreen runs both on Qt's offscreen platform instead (no window system; the ratio comes out
# higher, about 1.28 against 1.16 in one build).
#   client     bench_memory_client: the executable's start-up against a devservice of its own,
#              the demo account signed in through the sign-in page, 6 s idle, then N sign-out/
#              sign-in cycles (the account menu's sign-out, the sign-in page again), 6 s idle each;
#   reference  bench_memory_pages: one window, two QWebViews as tabs loading the same meeting and
#              schedule page addresses as the client's, 6 s idle.
# Prints per run the resident set (RSS) and heap in use of both, the ratios (goal: signed-in RSS
# at most 1.15x the reference), what showing the contacts tab once adds (that page is built at its
# first showing) and the growth over the cycles (goal: none beyond noise).
#
# bench/memory.sh --breakdown also prints what each page adds in the bare program (the tab pages
# one by one, then the messaging page).
# Diagnostics: TRV_BENCH_SMAPS=<prefix> writes both programs' /proc/self/smaps at each reading
# (<prefix>.client.<reading>, e.g. <prefix>.client.signed-in and <prefix>.client.cycle-1, and
# <prefix>.reference); TRV_BENCH_WINDOWS=1 lists the client's top-level windows
# and kept window controllers at each reading; TRV_BENCH_GC=1 has the web engine collect its
# garbage 4 s before each reading (both programs); TRV_BENCH_TRIM=1 adds a reading after a malloc_trim
# of the client's own (what is left to trim); TRV_BENCH_WAIT_MS (default 60000) is how long the client
# waits for a sign-in (raise it under a heap profiler); TRV_BENCH_IDLE_READS=N adds N readings 10 s
# apart while signed in (before the cycles), TRV_BENCH_IDLE_AFTER=N N readings 10 s apart after
# them, TRV_BENCH_PIXMAPS=1 empties the style's pixmap cache before each reading, and TRV_BENCH_QUICK_EXIT=1 makes the client leave without its shut-down (a heap profiler's
# "leaked" list is then what was live at the last reading).
# Usage: bench/memory.sh [--breakdown] [--offscreen] [build-dir]   TRV_BENCH_RUNS (default 3) runs, TRV_BENCH_CYCLES (default 3)
# cycles per run. Needs a keychain (the sign-in stores the session): the script runs itself inside
# `dbus-run-session -- scripts/with-keyring.sh` when no unlocked keyring is there.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${GNOME_KEYRING_CONTROL:-}" ] && [ -z "${TRV_BENCH_IN_KEYRING:-}" ] && command -v dbus-run-session >/dev/null; then
  TRV_BENCH_IN_KEYRING=1 exec dbus-run-session -- scripts/with-keyring.sh "$0" "$@"
fi
BREAKDOWN=""
OFFSCREEN=""
while [ $# -gt 0 ]; do
  case "$1" in
    --breakdown) BREAKDOWN=1; shift ;;
    --offscreen) OFFSCREEN=1; shift ;;
    *) break ;;
  esac
done
BUILD=${1:-build}
RUNS=${TRV_BENCH_RUNS:-3}
CYCLES=${TRV_BENCH_CYCLES:-3}
cmake --build "$BUILD" --target bench_memory_client bench_memory_pages devservice talvorine_pages \
  talvorine_keychain talvorine_ringtone >/dev/null

WORK=$(mktemp -d)
DATA="$WORK/devservice"
mkdir -p "$DATA"
scripts/devservice-fixture.sh start "$BUILD/devservice" "$DATA" >/dev/null
trap 'scripts/devservice-fixture.sh stop "$BUILD/devservice" "$DATA" >/dev/null; rm -rf "$WORK"' EXIT
PORT=$(cat "$DATA/port")
XVFB_PID=""
if [ -n "$OFFSCREEN" ]; then
  export QT_QPA_PLATFORM=offscreen
else
  if [ -z "${DISPLAY:-}" ]; then
    # A private display: Xvfb picks a free number and writes it to the file.
    Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 150); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    NUM=$(tr -dc 0-9 <"$WORK/display")
    [ -n "$NUM" ] || { echo "bench/memory.sh: Xvfb did not start (--offscreen runs without it)" >&2; exit 1; }
    export DISPLAY=":$NUM"
    trap 'kill "$XVFB_PID" 2>/dev/null; scripts/devservice-fixture.sh stop "$BUILD/devservice" "$DATA" >/dev/null; rm -rf "$WORK"' EXIT
  fi
  export QT_QPA_PLATFORM=xcb
fi
echo "memory: QT_QPA_PLATFORM=$QT_QPA_PLATFORM${DISPLAY:+ DISPLAY=$DISPLAY}"
export TALVORINE_INFO="$DATA/info.json"

# envfor DIR: the environment of a program whose HOME is DIR (made afresh).
envfor() {
  rm -rf "$1" && mkdir -p "$1/run" && chmod 700 "$1/run"
  echo "env HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache XDG_RUNTIME_DIR=$1/run"
}

: >"$WORK/results"
for run in $(seq 1 "$RUNS"); do
  curl -s --cacert "$DATA/ca.pem" -X POST "https://127.0.0.1:$PORT/__control/reset" >/dev/null
  $(envfor "$WORK/home") "$BUILD/bench_memory_client" "$CYCLES" >"$WORK/client.out" 2>"$WORK/client.err" || {
    echo "run $run: the client failed:" >&2; tail -20 "$WORK/client.err" >&2; cat "$WORK/client.out" >&2; exit 1; }
  read -r MEETING SCHEDULE CONTACTS FILES IM < <(sed -n 's/^pages //p' "$WORK/client.out")
  $(envfor "$WORK/home") "$BUILD/bench_memory_pages" "$DATA/ca.pem" "$MEETING" "$SCHEDULE" >"$WORK/ref.out" 2>"$WORK/ref.err" || {
    echo "run $run: the reference failed:" >&2; tail -20 "$WORK/ref.err" >&2; exit 1; }
  grep -h 'rss_kb=' "$WORK/ref.out" "$WORK/client.out" | sed "s/^/$run /" >>"$WORK/results"
  grep -h '^window' "$WORK/client.out" || true
  if [ -n "$BREAKDOWN" ]; then
    # What each page adds in a bare QtWebKit program: 0 to 4 tab pages, then the messaging page.
    set -- "$MEETING" "$SCHEDULE" "$CONTACTS" "$FILES" "$IM"
    for n in 0 1 2 3 4 5; do
      $(envfor "$WORK/home") "$BUILD/bench_memory_pages" "$DATA/ca.pem" "${@:1:$n}" | sed "s/^reference/$run breakdown/" >>"$WORK/results"
    done
  fi
done

python3 - "$WORK/results" <<'PY'
import re, sys, statistics
runs = {}
for line in open(sys.argv[1]):
    run, label, *rest = line.split()
    kv = dict(re.findall(r"(\w+)=(-?\d+)", " ".join(rest)))
    if "rss_kb" not in kv:
        continue  # a line of the programs' own
    if label == "breakdown":
        label = f"breakdown-{kv['pages']}"
    runs.setdefault(int(run), {})[label] = (int(kv["rss_kb"]), int(kv["heap_kb"]), int(kv.get("pages", 0)))
signed, cycled, growth = [], [], []
for run, r in sorted(runs.items()):
    ref = r["reference"]
    cin = r["signed-in"]
    cycles = sorted((k for k in r if k.startswith("cycle-")), key=lambda k: int(k[6:]))
    last = r[cycles[-1]] if cycles else cin
    signed.append(cin[0] / ref[0]); cycled.append(last[0] / ref[0]); growth.append((last[0] - cin[0]) / 1024)
    print(f"run {run}: reference RSS {ref[0]/1024:.1f} MiB (heap {ref[1]/1024:.1f}); client signed in "
          f"{cin[0]/1024:.1f} MiB (heap {cin[1]/1024:.1f}): {cin[0]/ref[0]:.3f}x")
    if "contacts-shown" in r:
        v = r["contacts-shown"]
        print(f"  contacts tab shown once: {v[0]/1024:.1f} MiB (heap {v[1]/1024:.1f}): {(v[0]-cin[0])/1024:+.1f} MiB RSS, "
              f"{(v[1]-cin[1])/1024:+.1f} MiB heap")
    for k in sorted(k for k in r if k not in ("reference", "signed-in", "contacts-shown") and not k.startswith(("cycle-", "breakdown"))):
        v = r[k]
        print(f"  {k}: {v[0]/1024:.1f} MiB (heap {v[1]/1024:.1f}): {(v[0]-cin[0])/1024:+.1f} MiB RSS since signed in")
    for k in cycles:
        v = r[k]
        print(f"  after {k.replace('-', ' ')}: {v[0]/1024:.1f} MiB (heap {v[1]/1024:.1f}): {v[0]/ref[0]:.3f}x, "
              f"{(v[0]-cin[0])/1024:+.1f} MiB RSS, {(v[1]-cin[1])/1024:+.1f} MiB heap since signed in")
for run, r in sorted(runs.items()):
    rows = sorted((v for k, v in r.items() if k.startswith("breakdown")), key=lambda v: v[2])
    if rows:
        names = ["meeting", "schedule", "contacts", "file", "messaging"]
        print(f"run {run}: bare program with no page {rows[0][0]/1024:.1f} MiB; each page adds: " + ", ".join(
            f"{names[i]} {(rows[i+1][0]-rows[i][0])/1024:+.1f} MiB (heap {(rows[i+1][1]-rows[i][1])/1024:+.1f})"
            for i in range(len(rows) - 1)))
def spread(xs, fmt):
    return f"{fmt.format(statistics.mean(xs))} ({fmt.format(min(xs))} to {fmt.format(max(xs))})"
print(f"idle memory, signed in with the messaging page: {spread(signed, '{:.3f}x')} (goal <= 1.15x) "
      + ("OK" if max(signed) <= 1.15 else "ABOVE GOAL"))
print(f"after the sign-out/sign-in cycles: {spread(cycled, '{:.3f}x')}; growth {spread(growth, '{:+.1f} MiB')}")
PY
