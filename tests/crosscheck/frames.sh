#!/bin/sh
# Frames of the programme, written by the frame writer that julia-frames
# uses, against the independent Python rendering: every 1000th frame on a few
# rows, and the burst frame 4550 whole, byte for byte.
#   frames.sh JULIA_FRAMES_KERNEL CROSSCHECK_DIR
set -eu
program=$1
crosscheck=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out
"$program" --kernel=fast --every=1000 --threads=4 > /dev/null
python3 "$crosscheck/frames.py" out 0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000,13000,14000 120 > rows.txt
cat rows.txt
if grep -v "mismatching rows 0" rows.txt; then exit 1; fi
rm -f out/*.png
"$program" --kernel=fast --every=4550 --threads=4 > /dev/null
python3 "$crosscheck/frames.py" out 4550 1 > whole.txt
cat whole.txt
grep -q "whole file identical: True" whole.txt
