#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/): scripts/fuzz.sh [TARGET|all] [SECONDS]
#   TARGET   one target (e.g. hid_descriptor) or all (default)
#   SECONDS  time per target (default 60)
# Environment: FUZZ_JOBS=n runs n targets at once (default 1); FUZZ_NICE=n (default 10);
# FUZZ_NO_BUILD=1 runs the targets as last built.
# Builds the fuzz build first. Each target keeps its growing corpus in build/fuzz/corpus/<target>
# (seeded from fuzz/seeds, fuzz/regressions and the factory files); an input that crashes, hangs
# or runs out of memory is written to build/fuzz/findings/<target>/ and the script fails. Copy it
# into fuzz/regressions/<target>/ once its cause is mended, so that every test run replays it.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-1}
niceness=${FUZZ_NICE:-10}

bin="$top/build/fuzz/fuzzers"
work="$top/build/fuzz"
if [[ -z "${FUZZ_NO_BUILD:-}" ]]; then
  mkdir -p "$work"
  if ! "$top/scripts/build.sh" fuzz >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log" >&2
    echo "fuzz.sh: the fuzz build failed (build/fuzz/build.log)" >&2
    exit 1
  fi
fi

# Factory files each target starts from, besides its seeds.
factory_files() {
  local data="$top/resources/DefaultData"
  case "$1" in
    profile|import_validators) echo "$data"/*.Json ;;
    profile_list) echo "$data/MousePad.Json" ;;
    shoot_file) echo "$data"/*.Shoot ;;
    light_catalogue) echo "$data/default_light.json" ;;
    language_files) echo "$data/Language.config" ;;
  esac
}

dictionary() {
  case "$1" in
    hid_descriptor|event_report) echo "$top/fuzz/dict/hid.dict" ;;
    script_args) echo "$top/fuzz/dict/script.dict" ;;
    command_channel|status_poll|mouse_settings) ;;
    *) echo "$top/fuzz/dict/json.dict" ;;
  esac
}

run_one() {
  local name=$1 corpus="$work/corpus/$1" findings="$work/findings/$1" log="$work/logs/$1.log"
  mkdir -p "$corpus" "$findings" "$work/logs"
  for dir in "$top/fuzz/seeds/$name" "$top/fuzz/regressions/$name"; do
    [[ -d "$dir" ]] && cp -n "$dir"/* "$corpus"/ 2>/dev/null
  done
  for file in $(factory_files "$name"); do cp -n "$file" "$corpus/" 2>/dev/null; done
  local dict; dict=$(dictionary "$name")
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
              -print_final_stats=1 -artifact_prefix="$findings/")
  [[ -n "$dict" ]] && args+=(-dict="$dict")
  nice -n "$niceness" "$bin/fuzz_$name" "${args[@]}" "$corpus" >"$log" 2>&1
  local status=$?
  local runs cov speed
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  speed=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  printf '%-18s %4ss  %10s runs  %7s exec/s  %-22s %s\n' "$name" "$seconds" "${runs:-?}" \
    "${speed:-?}" "${cov:-?}" "$([[ $status -eq 0 ]] && echo ok || echo "FINDING (see $log)")"
  return $status
}

if [[ "$target" == all ]]; then
  mapfile -t targets < <(cd "$bin" && for f in fuzz_*; do [[ -f $f && -x $f ]] && echo "${f#fuzz_}"; done)
else
  targets=("$target")
  [[ -x "$bin/fuzz_$target" ]] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
fi

status=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [[ $running -ge $jobs ]]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [[ $running -gt 0 ]]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
