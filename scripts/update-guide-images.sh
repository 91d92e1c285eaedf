#!/usr/bin/env bash
# Makes the user guide's images again from the programs themselves: builds and runs the window
# tests that walk the guide (CTest label "guide-images") in the test build, copies the images they
# wrote, with the window texts beside each, into docs/images, and runs the walks once more, which
# now find the committed texts equal to the windows'. Commit docs/images afterwards.
# The walks fail whenever a window the guide shows has changed since its image was made, or the
# guide shows an image no walk writes: then run this script.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [ ! -f build/test/build.ninja ]; then
  # The same configuration as scripts/test.sh.
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ -DSEA_SANITIZE=ON -DSEA_BUILD_BENCH=ON
fi
cmake --build build/test --target revo sea_revo_ui_GuideWalkGLTest sea_harlo_presentation_ui_HandMadeProjectWalkTest

run_walks() {
  (cd build/test &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/../../scripts/lsan.supp \
    xvfb-run -a dbus-run-session -- ctest -L guide-images --output-on-failure)
}

# The first run writes the images; it fails on every image whose committed texts are stale, which
# is why it runs.
rm -rf build/test/guide-images
run_walks || true

missing=0
names=$(grep -o '](images/[A-Za-z0-9_.-]*\.png)' docs/user-guide.md | sed 's|](images/||; s|)$||' | sort -u)
for name in $names; do
  if [ ! -f "build/test/guide-images/$name" ]; then
    echo "no walk wrote $name, which the guide shows" >&2
    missing=1
  fi
done
[ "$missing" = 0 ] || exit 1

# Only what the guide shows goes into docs/images.
mkdir -p docs/images
rm -f docs/images/*.png docs/images/*.txt
for name in $names; do
  cp "build/test/guide-images/$name" "build/test/guide-images/${name%.png}.txt" docs/images/
done
run_walks
echo "docs/images holds the guide's images of this build: commit them."
