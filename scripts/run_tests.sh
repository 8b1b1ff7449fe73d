#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (C++ and Octave).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build_dir=${VORLIN_BUILD_DIR:-$root/build}
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600

# The C++ tests once more, built with the address and undefined-behaviour
# sanitizers (recovery off) in a folder of their own; the release build
# above stays as it is.
sanitize_dir=${VORLIN_SANITIZE_BUILD_DIR:-$build_dir-sanitize}
cmake -S "$root" -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIN_SANITIZE=ON \
      -DVORLIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$sanitize_dir" -j "$(nproc)"
cd "$sanitize_dir"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)" --timeout 600
