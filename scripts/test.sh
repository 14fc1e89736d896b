#!/bin/sh
# Builds everything and runs all tests: once in an optimised build, once
# with AddressSanitizer and UndefinedBehaviorSanitizer, once in an optimised
# build with clang++, and then the tests that start threads once more with
# ThreadSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENVAR_SANITIZE=ON \
  -DQUENVAR_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure

# The other compiler users build with: what one optimiser may remove or
# reorder, the other may not.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang -j "$jobs" --output-on-failure

# Only the programs that run the pool: the pool itself, the frame writer,
# the fast kernel on every thread, and julia-frames end to end. A report
# fails the test, in the test itself (status 66) as in a julia-frames child
# (its status and standard error are compared). Optimised, to keep the
# instrumented frames quick.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENVAR_SANITIZE=thread \
  -DQUENVAR_BENCH=OFF
cmake --build build-tsan -j "$jobs" \
  --target platform_test render_frame_test fast_kernel_test julia_frames_test
ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
  -R '^(Parallel|OrderedChunks|TopLevel|FramePixelColours|FrameWriter|RenderFrame|FastKernelFrames|JuliaFrames)\.'
