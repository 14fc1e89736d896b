#!/bin/sh
# Installs what building, running and testing need on a Debian machine.
# Runs apt-get only for packages that are missing; needs root (or sudo) then.
set -eu

packages="build-essential clang cmake ninja-build pkg-config binutils util-linux python3
  zlib1g-dev libgmp-dev libpng-dev libgl-dev libglu1-mesa-dev freeglut3-dev
  libgl1-mesa-dri libx11-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-apps imagemagick"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
  run=""
else
  run="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -q
# shellcheck disable=SC2086
$run apt-get install -y -q --no-install-recommends $missing
