#!/bin/sh
# Renders the animation programme with the fast pixel kernel and with the
# plain one (pixelAt for every pixel) and compares every frame file byte for
# byte, and the "yes" lines.
#
#   scripts/compare-kernels.sh [--every=N] [--threads=T] [--build=DIR] [--work=DIR] [--keep]
#
#   --every=N   only frame numbers that are multiples of N (default 1: all
#               14,122 files). With N = 1 the fast side is julia-frames itself;
#               otherwise both sides come from julia-frames-kernel, whose fast
#               side is julia-frames' own frame writer.
#   --threads=T threads for each run (default: one per processor).
#   --build=DIR the build directory holding julia-frames and
#               bench/julia-frames-kernel (default: build).
#   --work=DIR  where the two out/ directories go (default: a fresh
#               temporary directory, removed at the end unless --keep). A
#               finished plain render there (marked by plain/done, for the
#               same --every) is reused, so that the fast side can be checked
#               again without the long plain run.
#
# The complete plain programme takes hours on one thread and about half an
# hour on fifteen. Exit status 0 when every file is identical.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

every=1
threads=$(nproc)
build=build
work=
keep=no
for arg in "$@"; do
  case $arg in
    --every=*) every=${arg#--every=} ;;
    --threads=*) threads=${arg#--threads=} ;;
    --build=*) build=${arg#--build=} ;;
    --work=*) work=${arg#--work=} ;;
    --keep) keep=yes ;;
    *) echo "compare-kernels.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done
case $build in /*) ;; *) build=$root/$build ;; esac

frames_bin=$build/frames/julia-frames
kernel_bin=$build/bench/julia-frames-kernel
for bin in "$frames_bin" "$kernel_bin"; do
  if [ ! -x "$bin" ]; then
    echo "compare-kernels.sh: $bin is missing; build the targets julia-frames and julia-frames-kernel" >&2
    exit 2
  fi
done

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare-kernels.XXXXXX")
  [ "$keep" = yes ] || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/fast/out" "$work/plain/out"

# Runs a command in a directory, its output to files there; prints the
# wall-clock seconds it took.
timed() {
  dir=$1
  shift
  start=$(date +%s.%N)
  if ! (cd "$dir" && "$@" > stdout.txt 2> stderr.txt); then
    cat "$dir/stderr.txt" >&2
    echo "compare-kernels.sh: $* failed" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.1f", $2 - $1 }'
}

echo "compare-kernels.sh: every ${every}th frame, $threads threads, in $work"
if [ -f "$work/plain/done" ] && [ "$(cat "$work/plain/done")" = "every=$every" ]; then
  echo "plain kernel: reusing the finished render in $work/plain"
else
  rm -f "$work/plain/done" "$work"/plain/out/frame*.png
  plain_time=$(timed "$work/plain" "$kernel_bin" --kernel=plain --every="$every" --threads="$threads")
  echo "every=$every" > "$work/plain/done"
  echo "plain kernel (julia-frames-kernel --kernel=plain): $plain_time s"
fi
rm -f "$work"/fast/out/frame*.png
if [ "$every" = 1 ]; then
  fast_time=$(timed "$work/fast" "$frames_bin" --threads="$threads")
  fast_what="julia-frames"
else
  fast_time=$(timed "$work/fast" "$kernel_bin" --kernel=fast --every="$every" --threads="$threads")
  fast_what="julia-frames-kernel --kernel=fast"
fi
echo "fast kernel ($fast_what): $fast_time s"

# The plain side writes only the frames asked for; the fast side (julia-frames)
# may have written all of them.
compared=0
differing=0
for plain in "$work"/plain/out/frame*.png; do
  name=$(basename "$plain")
  compared=$((compared + 1))
  if ! cmp -s "$plain" "$work/fast/out/$name"; then
    differing=$((differing + 1))
    echo "differs: $name" >&2
  fi
done
expected=$(awk -v n="$every" 'BEGIN { c = 0; for (f = 0; f <= 14121; f++) if (f % n == 0) c++; print c }')
yes_fast=$(grep -c '^yes$' "$work/fast/stdout.txt" || true)
yes_plain=$(grep -c '^yes$' "$work/plain/stdout.txt" || true)

echo "files compared: $compared (expected $expected), differing: $differing"
echo "\"yes\" lines: fast $yes_fast, plain $yes_plain"
if [ "$compared" -ne "$expected" ] || [ "$differing" -ne 0 ]; then
  echo "compare-kernels.sh: the kernels disagree" >&2
  exit 1
fi
if [ "$yes_fast" -ne "$yes_plain" ]; then
  echo "compare-kernels.sh: the \"yes\" lines disagree" >&2
  exit 1
fi
echo "compare-kernels.sh: identical"
