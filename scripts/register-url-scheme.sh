#!/usr/bin/env bash
# Registers the client as the handler of its launch links for the current user: installs the
# desktop entry (with Exec pointing at the given binary) into ~/.local/share/applications and makes
# it the default for x-scheme-handler/<scheme> with xdg-mime; installs the application icon.
# Usage: scripts/register-url-scheme.sh [path-to-talvorine-binary] [scheme]
#   binary: default build/talvorine of this tree; scheme: default the "URL_SCHEME" bundle setting.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(readlink -f "${1:-build/talvorine}")
SCHEME=${2:-$(python3 -c 'import json;print(json.load(open("resources/Info.json")).get("URL_SCHEME","talvorine"))')}
if ! [[ "$SCHEME" =~ ^[a-z][a-z0-9+.-]*$ ]]; then
  echo "not a URL scheme: $SCHEME" >&2
  exit 2
fi
[ -x "$BIN" ] || { echo "no client binary at $BIN (build first)" >&2; exit 1; }
command -v xdg-mime >/dev/null || { echo "xdg-mime missing (apt-get install xdg-utils)" >&2; exit 1; }
APPS=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$APPS"
DESKTOP="$APPS/talvorine.desktop"
sed -e "s|^Exec=.*|Exec=\"$BIN\" -- %u|" -e "s|^MimeType=.*|MimeType=x-scheme-handler/$SCHEME;|" resources/talvorine.desktop >"$DESKTOP"
# The entry's icon ("Icon=talvorine") in the user's icon theme folders, one file per size.
ICONS=${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor
for f in resources/icons/talvorine-*.png; do
  size=${f##*-}
  size=${size%.png}
  mkdir -p "$ICONS/${size}x${size}/apps"
  cp "$f" "$ICONS/${size}x${size}/apps/talvorine.png"
done
command -v update-desktop-database >/dev/null && update-desktop-database "$APPS" 2>/dev/null || true
xdg-mime default talvorine.desktop "x-scheme-handler/$SCHEME"
echo "registered $DESKTOP for $SCHEME: links ($(xdg-mime query default "x-scheme-handler/$SCHEME"))"
