#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh NAME [targets...]
#   normal  optimised with debug info, benchmarks included
#   asan    AddressSanitizer + UBSan, everything
#   tsan    ThreadSanitizer, the code without Qt and its tests
#   package the program for /usr, with the Debian package's tests (scripts/package.sh)
#   fuzz    clang with libFuzzer, ASan and UBSan: the fuzz targets only (fuzz/, see scripts/fuzz.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?build name}
shift
case "$name" in
  normal) flags=(-DWHZ04_BENCH=ON) ;;
  asan)   flags=(-DWHZ04_SANITIZER=address -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)   flags=(-DWHZ04_SANITIZER=thread -DWHZ04_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # The normal build's compiler flags, so that ccache serves what the normal build compiled;
  # the program is linked with full RELRO.
  package) flags=(-DCMAKE_INSTALL_PREFIX=/usr -DWHZ04_TESTS=OFF -DWHZ04_PACKAGE=ON
                  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now") ;;
  fuzz)   flags=(-DWHZ04_FUZZ=ON -DWHZ04_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
          [[ $# -eq 0 ]] && set -- fuzzers ;;
  *) echo "build.sh: unknown build $name" >&2; exit 2 ;;
esac
dir="$top/build/$name"
# Paths relative to the tree in ccache's keys: another clone of the tree hits the same cache.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" | grep -vE "^-- " || true
  [[ -f "$dir/build.ninja" ]] || { echo "build.sh: configuring $name failed" >&2; exit 1; }
fi
cmake --build "$dir" -- "$@"
