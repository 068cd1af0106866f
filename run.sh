#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a supported device
# connected it starts with simulated devices (--demo). Extra arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
./scripts/install-deps.sh
./scripts/build.sh normal whz04
bin="$top/build/normal/bin/whz04"
args=("$@")
if ! "$bin" --detect; then
  echo "run.sh: no supported device connected, starting with simulated devices" >&2
  args=(--demo "${args[@]}")
fi
exec "$bin" "${args[@]}"
