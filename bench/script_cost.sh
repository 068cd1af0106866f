#!/usr/bin/env bash
# Cost of the scripting sub-commands on the demo devices, on a private session bus with
# temporary user folders and Qt's offscreen platform:
#   - start to exit of `whz04 set mouse dpi 2=1600` without a program running (the command
#     works headless) and with one running (the command goes over the bus): min and median;
#   - as the floor of both, start to exit of `whz04 --version` (loading the program);
#   - CPU of the running program (hidden, as the autostart starts it) over 10 s idle, then
#     while a script sets the mouse's lighting 20 times per second for 10 s.
#
#   bench/script_cost.sh [path/to/whz04] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/normal/bin/whz04}
runs=${2:-10}
if [[ -z "${WHZ04_BENCH_BUS:-}" ]]; then
  command -v dbus-run-session >/dev/null || { echo "script_cost: dbus-run-session is missing" >&2; exit 77; }
  exec env WHZ04_BENCH_BUS=1 dbus-run-session -- "$0" "$bin" "$runs" 2> >(grep -v "fd limit" >&2)
fi

work=$(mktemp -d)
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work"
export QT_QPA_PLATFORM=offscreen
program=
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)

# Milliseconds of each of N runs of a command, then "min median" of them.
time_runs() {
  local n=$1; shift
  local all=()
  for _ in $(seq "$n"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    all+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${all[@]}" | sort -n | awk '{v[NR]=$1} END {printf "min %d ms, median %d ms (%d runs)\n", v[1], v[int((NR+1)/2)], NR}'
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "whz04 --version (the process start alone): $(time_runs "$runs" "$bin" --version)"
echo "set mouse dpi 2=1600, no program running (headless, --demo): $(time_runs "$runs" "$bin" --demo set mouse dpi 2=1600)"

"$bin" --demo --hidden >/dev/null 2>&1 &
program=$!
for _ in $(seq 100); do
  "$bin" --json devices 2>/dev/null | grep -q '"connected" : true' && break
  sleep 0.1
done
sleep 1
echo "set mouse dpi 2=1600, program running (over the bus): $(time_runs "$((runs * 2))" "$bin" set mouse dpi 2=1600)"

before=$(cpu_ticks "$program")
sleep 10
idle=$(( $(cpu_ticks "$program") - before ))

colours=(ff0000 00ff00 0000ff ffff00 00ffff ff00ff)
before=$(cpu_ticks "$program")
start=$(date +%s%N)
late=0
for i in $(seq 0 199); do
  due=$(( start + i * 50000000 ))
  now=$(date +%s%N)
  if (( now < due )); then sleep "$(awk -v d=$(( due - now )) 'BEGIN {printf "%.3f", d / 1e9}')"; else late=$((late + 1)); fi
  # Started on time whatever the previous command still does, as a script on a timer would.
  "$bin" light mouse static --colour "${colours[$((i % 6))]}" >/dev/null &
done
wait $(jobs -p | grep -v "^$program\$") 2>/dev/null || true
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
busy=$(( $(cpu_ticks "$program") - before ))
awk -v i="$idle" -v b="$busy" -v t="$ticks" -v e="$elapsed" -v l="$late" 'BEGIN {
  printf "program CPU idle (hidden, demo devices): %.1f %% of a core over 10 s\n", 100 * i / t / 10
  printf "program CPU while a script sets lighting 20/s: %.1f %% of a core over %.1f s (200 commands, %d started late)\n", 100 * b / t / (e / 1000), e / 1000, l
}'
