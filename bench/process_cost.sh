#!/usr/bin/env bash
# Whole-process cost of the program under Xvfb: CPU time over a 10 s window (utime + stime
# from /proc/<pid>/stat), resident memory after 10 s, and the time from start to the shown
# window. Scenarios: idle without devices (window shown; hidden in the tray) and --demo with
# all four simulated devices (keyboard page shown; the mouse's and the pad's lighting pages
# shown, every device running its profile's effect; hidden in the tray).
#
#   bench/process_cost.sh [path/to/whz04] [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build/normal/bin/whz04}
seconds=${2:-10}
for tool in Xvfb xdotool trayer; do
  command -v "$tool" >/dev/null || { echo "process_cost: $tool is missing" >&2; exit 77; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/run"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec {fd}> "$work/display"
Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null &
pids+=($!)
exec {fd}>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" WHZ04_UPDATE_API="http://127.0.0.1:9/" QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
ticks=$(getconf CLK_TCK)

# cpu_ticks PID: utime + stime of the process (all its threads).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

run() {  # name, then the program's arguments
  local name=$1; shift
  local data="$work/data-$name"
  local start shown pid c0 c1
  start=$(now_ms)
  XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data/config" "$bin" "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=($pid)
  shown=""
  for _ in $(seq 1000); do
    if xdotool search --onlyvisible --name '^RVN02$' >/dev/null 2>&1; then shown=$(( $(now_ms) - start )); break; fi
    case " $* " in *" --hidden "*) [ -n "$(xdotool search --class whz04 2>/dev/null)" ] && break ;; esac
    sleep 0.005
  done
  sleep 3  # devices read themselves, pages fill
  c0=$(cpu_ticks $pid)
  sleep "$seconds"
  c1=$(cpu_ticks $pid)
  local cpu
  cpu=$(awk -v d=$((c1 - c0)) -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * d / t / s}')
  printf '%-34s cpu %7s %% of a core   rss %6s MB   window shown after %s\n' "$name" "$cpu" \
    "$(awk -v k="$(rss_kb $pid)" 'BEGIN {printf "%.1f", k / 1024}')" "$([ -n "$shown" ] && echo "$shown ms" || echo "(hidden)")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "whz04 process cost over ${seconds} s ($(nproc) cores, $(uname -r))"
run idle-window-shown
run idle-hidden-in-tray --hidden
run demo-keyboard-page-shown --demo
run demo-mouse-lighting-page-shown --demo --select mouse:lighting
run demo-pad-lighting-page-shown --demo --select mousepad:lighting
run demo-hidden-in-tray --demo --hidden
