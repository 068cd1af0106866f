#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh  ->  build/package/deb/whz04_<version>_<arch>.deb
# (installs what is missing first). Install it with
#   sudo apt install ./build/package/deb/whz04_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" package
cd "$top/build/package"
rm -rf deb
cpack -G DEB --config CPackConfig.cmake >/dev/null
ls "$top"/build/package/deb/*.deb
