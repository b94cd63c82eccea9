#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and devservice need. Idempotent and quick
# when everything is present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qtbase5-dev libqt5webkit5-dev qtmultimedia5-dev qttools5-dev qttools5-dev-tools
  libssl-dev openssl libsqlite3-dev zlib1g-dev libminizip-dev libfontconfig-dev
  gnome-keyring dbus dbus-x11 libsecret-tools
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth curl fonts-wqy-microhei xdg-utils desktop-file-utils
  openbox trayer xdotool wmctrl imagemagick
  clang libclang-rt-14-dev
)

# One query for all of them (a query per package took 10 s on a loaded machine, before every
# scripts/run.sh); a package dpkg does not know is missing too.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }' || true) "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
