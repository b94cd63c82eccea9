#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring-daemon on the current D-Bus session. The daemon
# keeps its keyring in a temporary HOME of its own, so no real keyring is touched.
set -euo pipefail
KEYRING_HOME=$(mktemp -d /tmp/trv-keyring-XXXXXX)
cleanup() { [ -n "${GNOME_KEYRING_PID:-}" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null; rm -rf "$KEYRING_HOME"; }
trap cleanup EXIT
if command -v gnome-keyring-daemon >/dev/null && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # --unlock creates the "login" keyring with this password, unlocked, as the default collection.
  # The daemon leaves when the D-Bus session of dbus-run-session ends.
  eval "$(echo -n trv-test | HOME="$KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null | sed 's/^/export /')" || true
fi
if [ -z "${GNOME_KEYRING_CONTROL:-}" ]; then
  echo "with-keyring.sh: no unlocked gnome-keyring-daemon (run inside dbus-run-session); keychain tests will fail" >&2
fi
"$@"
