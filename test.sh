#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in three builds: normal,
# AddressSanitizer+UBSan, and ThreadSanitizer (code without Qt); then builds the Debian package
# and checks it (contents, lintian, metadata, maintainer scripts, an install into a throw-away
# root); then the fuzz stage builds the fuzz targets and runs each for FUZZ_SECONDS (default
# 30), two at a time, failing on any finding. ./test.sh [normal|asan|tsan|package|fuzz]...
set -uo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
./scripts/install-deps.sh || exit 1

builds=("$@")
[[ ${#builds[@]} -eq 0 ]] && builds=(normal package asan tsan fuzz)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

passed=0 failed=0 status=0
for b in "${builds[@]}"; do
  echo "=== build $b"
  start=$SECONDS
  if [[ "$b" == fuzz ]]; then
    if FUZZ_JOBS=${FUZZ_JOBS:-2} ./scripts/fuzz.sh all "${FUZZ_SECONDS:-30}"; then
      echo "=== fuzz stage: no finding"
    else
      echo "=== fuzz stage failed: inputs in build/fuzz/findings/, logs in build/fuzz/logs/"
      status=1; failed=$((failed + 1))
    fi
    echo "=== build $b took $((SECONDS - start)) s"
    continue
  fi
  if ! ./scripts/build.sh "$b"; then
    echo "=== build $b failed"
    status=1; failed=$((failed + 1)); continue
  fi
  log=$(mktemp)
  ctest --test-dir "build/$b" --output-on-failure -j "$(nproc)" 2>&1 | tee "$log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  if [[ -z "$summary" ]]; then status=1; failed=$((failed + 1)); else
    passed=$((passed + total - bad)); failed=$((failed + bad)); fi
  rm -f "$log"
  echo "=== build $b took $((SECONDS - start)) s"
done
echo "tests: $passed passed, $failed failed"
exit $status
