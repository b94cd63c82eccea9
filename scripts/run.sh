#!/usr/bin/env bash
# Runs the client against the local stand-in service: installs what is missing, builds, starts
# devservice, points the client at it and starts the client (under Xvfb when there is no display).
# Usage: scripts/run.sh [--fresh] [client arguments...]
#   --fresh   devservice forgets the sessions and accounts it kept from earlier runs (its data
#             folder's state.json), so the client asks for a sign-in again
# Environment: TRV_DEVSERVICE_DATA (devservice's data folder, kept between runs; default
# ~/.local/share/Talvorine-devservice), TRV_DEVSERVICE_PORT (default 38443), TALVORINE_SDK_DEMO
# (default 1: the meeting SDK stand-in's demo speakers join your meetings; 0 for none).
set -euo pipefail
cd "$(dirname "$0")/.."
FRESH=()
if [ "${1:-}" = "--fresh" ]; then
  FRESH=(--fresh)
  shift
fi
scripts/deps.sh
# Only what this script runs: the client (its executable and the modules it loads) and devservice.
scripts/build.sh --target talvorine_app --target devservice
DATA=${TRV_DEVSERVICE_DATA:-$HOME/.local/share/Talvorine-devservice}
PORT=${TRV_DEVSERVICE_PORT:-38443}
mkdir -p "$DATA"
./build/devservice --port "$PORT" --data "$DATA" --demo "${FRESH[@]}" >"$DATA/devservice.log" 2>&1 &
DEV_PID=$!
# Stopped and waited for: devservice holds its data folder until it has ended, so a run.sh started
# right after this one finds the folder free.
trap 'kill $DEV_PID 2>/dev/null && wait $DEV_PID 2>/dev/null; true' EXIT
HEALTHY=""
for _ in $(seq 1 150); do
  kill -0 $DEV_PID 2>/dev/null || break
  if [ -f "$DATA/port" ] && curl -sf --cacert "$DATA/ca.pem" "https://127.0.0.1:$PORT/__control/health" >/dev/null 2>&1; then
    HEALTHY=1
    break
  fi
  sleep 0.1
done
if [ -z "$HEALTHY" ]; then
  echo "devservice did not start; its log:" >&2
  cat "$DATA/devservice.log" >&2
  exit 1
fi
grep -h "demo account" "$DATA/devservice.log" || true
echo "devservice on https://127.0.0.1:$PORT (log: $DATA/devservice.log)"
echo "devservice's data folder (kept between runs; its sessions and accounts are in state.json): $DATA"
grep -h "saved state\|--fresh" "$DATA/devservice.log" || true
echo "start afresh (forget the kept sessions and accounts): scripts/run.sh --fresh"
echo "ring the signed-in client (docs/devservice.md, Messaging):"
echo "  curl --cacert $DATA/ca.pem --data-urlencode 'message={\"Action\":0,\"Id\":\"demo-1\",\"MeetingNo\":\"123456789\",\"MeetingId\":\"m-demo\",\"UserName\":\"Ann Lee\",\"Topic\":\"Weekly planning\"}' https://127.0.0.1:$PORT/__control/im/push"
echo "offer a signed update (docs/devservice.md, Update check), then Check update in the settings menu:"
echo "  curl --cacert $DATA/ca.pem -d reply=offer https://127.0.0.1:$PORT/__control/update"
echo "start your own meeting as its host: Meetings tab, Start my meeting (End then asks End or Leave)"
echo "join the demo meeting 8880001 by link once signed in (it asks for the password 1234):"
echo "  TALVORINE_INFO=$DATA/info.json ./build/talvorine -- 'talvorine://join?num=8880001'"
echo "download the demo recordings: sign in, open Files, press Download all (three run at once, the rest"
echo "  wait), then Show beside a finished one (reveals it in the file manager, else opens Downloads)"
echo "subtitles in your meeting: Start my meeting, then Invite in the meeting's toolbar opens the meeting"
echo "  control; tick Subtitles (or Transcription): the strip shows and the demo's speakers talk until"
echo "  both are off again, or until the meeting ends. More lines at once (20 a second, 300 lines;"
echo "  MeetingId names the transcript):"
echo "  curl --cacert $DATA/ca.pem -d lines=300 -d rate=20 -d MeetingId=m-demo https://127.0.0.1:$PORT/__control/im/push"
export TALVORINE_INFO="$DATA/info.json"
export TALVORINE_SDK_DEMO=${TALVORINE_SDK_DEMO:-1}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1440x900x24" ./build/talvorine "$@"
else
  ./build/talvorine "$@"
fi
