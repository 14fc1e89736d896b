#!/bin/sh
# Builds everything and runs julia-stills, which writes its six pictures
# into images/ under the current directory.
set -eu
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"
mkdir -p images
"$top/build/app/julia-stills" "$@"
ls -l images
