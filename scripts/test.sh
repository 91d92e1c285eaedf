#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test under a virtual X server and a private session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# -O1 -g1: sanitizer builds at -O2 -g take three times as long to compile, for no gain in tests.
# clang: it compiles the sanitized test files two to three times as fast as g++.
# Warnings are errors here, so that none comes back unseen.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++ -DSEA_SANITIZE=ON -DSEA_BUILD_BENCH=ON -DSEA_WERROR=ON
cmake --build build/test
# Every reader of outside files under libFuzzer, a short fixed run (scripts/fuzz.sh runs longer).
bash scripts/fuzz.sh 300
cd build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/../../scripts/lsan.supp
xvfb-run -a dbus-run-session -- ctest --output-on-failure -j"$(nproc)"
