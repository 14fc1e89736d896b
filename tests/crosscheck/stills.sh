#!/bin/sh
# The six pictures of julia-stills against the independent Python rendering,
# byte for byte.
#   stills.sh JULIA_STILLS CROSSCHECK_DIR
set -eu
program=$1
crosscheck=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir images
"$program"
for n in 1 2 3 4 5 6; do
  python3 "$crosscheck/stills.py" "$n" > "expected$n.png" &
done
wait
status=0
for n in 1 2 3 4 5 6; do
  if cmp "expected$n.png" "images/Num_redLinear 2_1.0 :+ 1.0_${n}_(-2.0,5.0e-3,2.0).png"; then
    echo "picture $n identical"
  else
    status=1
  fi
done
exit $status
