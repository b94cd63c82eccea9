#!/usr/bin/env bash
# Starts or stops a devservice for the e2e tests (the CTest fixture "devservice").
# Usage: scripts/devservice-fixture.sh start|stop <devservice-binary> <data-dir>
# start: runs devservice on a free port in the background (log DATA/devservice.log, pid DATA/pid)
#        and waits until it answers its health check over HTTPS with its own CA (at most ~15 s).
# stop:  stops the devservice started by `start`.
set -uo pipefail

if [ $# -ne 3 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
  echo "usage: $0 start|stop <devservice-binary> <data-dir>" >&2
  exit 2
fi
ACTION=$1
BIN=$2
DATA=$3
PIDFILE="$DATA/pid"
LOG="$DATA/devservice.log"

# The pid in DATA/pid, if that process is still this devservice (pids get reused).
running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid=$(cat "$PIDFILE" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  alive "$pid" || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "--data $DATA" || return 1
  echo "$pid"
}

# True while `pid` runs (an exited process waiting to be reaped counts as stopped: the fixture's
# devservice is not our child, and its new parent may reap it late).
alive() {
  kill -0 "$1" 2>/dev/null || return 1
  local state
  state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$1/stat" 2>/dev/null)
  [ "$state" != Z ]
}

stop_service() {
  local pid
  if pid=$(running_pid); then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 50); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then
      echo "devservice $pid did not stop on TERM; killing it" >&2
      kill -KILL "$pid" 2>/dev/null
      # Until it has ended: it holds the data folder (DATA/devservice.lock) till then, and a
      # start right after this stop takes the folder.
      for _ in $(seq 1 50); do
        alive "$pid" || break
        sleep 0.1
      done
    fi
  fi
  rm -f "$PIDFILE"
}

case "$ACTION" in
stop)
  stop_service
  echo "devservice stopped"
  exit 0
  ;;
start)
  if [ ! -x "$BIN" ]; then
    echo "devservice binary not found: $BIN" >&2
    exit 1
  fi
  mkdir -p "$DATA" || { echo "cannot create the data folder $DATA" >&2; exit 1; }
  stop_service  # a leftover of an interrupted run
  rm -f "$DATA/port"
  nohup "$BIN" --port 0 --data "$DATA" </dev/null >"$LOG" 2>&1 &
  PID=$!
  echo "$PID" >"$PIDFILE"
  for _ in $(seq 1 150); do
    if ! alive "$PID"; then
      echo "devservice exited during start-up; its log:" >&2
      cat "$LOG" >&2
      rm -f "$PIDFILE"
      exit 1
    fi
    if [ -s "$DATA/port" ]; then
      PORT=$(cat "$DATA/port")
      if curl -sf --max-time 2 --cacert "$DATA/ca.pem" "https://127.0.0.1:$PORT/__control/health" >/dev/null 2>&1; then
        echo "devservice $PID listening on https://127.0.0.1:$PORT (data $DATA)"
        exit 0
      fi
    fi
    sleep 0.1
  done
  echo "devservice did not answer its health check within 15 s; its log:" >&2
  cat "$LOG" >&2
  stop_service
  exit 1
  ;;
esac
