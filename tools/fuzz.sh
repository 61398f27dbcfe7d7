#!/usr/bin/env bash
# Builds the fuzz configuration (build/fuzz, clang) and runs every fuzz
# target, or the ones named, at the same time for SECONDS each (default 45).
# New corpus entries go to build/fuzz/corpus/NAME (the seeds in
# tests/fuzz/corpus stay as they are), inputs that break a target to
# build/fuzz/artifacts/NAME/, the fuzzer's output to build/fuzz/logs/NAME.log.
# The processors the script is given (nproc, or VARN_FUZZ_PROCESSORS) are
# shared out among the targets: each runs forked over its share (libFuzzer's
# -fork), one fuzzing process a processor. Each target's line tells how many
# inputs it ran, how many a second in all and how many a second a process
# (the fuzzer's own figures). Exit status 1 when any target found a fault.
#
#   tools/fuzz.sh                 # every target, 45 s each
#   tools/fuzz.sh 3600 plain_run  # one target for an hour, on every processor
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-45}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(field_file plain_answers terminal_answers plain_run command_line heatsolver_description)

"$here/tools/build.sh" fuzz >/dev/null
build="$here/build/fuzz"
# The checks' scratch folders, on a memory file system when there is one:
# the checks write a field file for nearly every input. Left behind only by
# a target that crashed.
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
TMPDIR=$(mktemp -d "$scratch/varnplot-fuzz.XXXXXX")
export TMPDIR
trap 'rmdir "$TMPDIR" 2>/dev/null || true' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Longest input tried: field files need lines past the 4096 columns kept.
max_len() { case "$1" in field_file) echo 16384 ;; *) echo 4096 ;; esac; }

processors=${VARN_FUZZ_PROCESSORS:-$(nproc)}
jobs=$(( processors / ${#targets[@]} ))
(( jobs >= 1 )) || jobs=1

pids=()
for name in "${targets[@]}"; do
  [ -x "$build/fuzz_$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/logs"
  "$build/fuzz_$name" -fork="$jobs" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len="$(max_len "$name")" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" \
    "$build/corpus/$name" "$here/tests/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done

# The forking fuzzer's last line of figures: "#INPUTS: cov: ... exec/s RATE ...",
# its inputs and rate those of all its processes together.
figures() {  # name
  local line inputs rate
  line=$(grep -E '^#[0-9]+: cov: .* exec/s:? [0-9]+' "$build/logs/$1.log" | tail -n 1)
  inputs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
  rate=$(sed -E 's/.* exec\/s:? ([0-9]+).*/\1/' <<<"$line")
  if [ -z "$line" ]; then echo "no figures (see build/fuzz/logs/$1.log)"; return; fi
  echo "$inputs inputs in ${seconds} s over $jobs processes, $rate a second, $(( rate / jobs )) a second a process"
}
status=0 passed=0 failed=0
for k in "${!targets[@]}"; do
  name=${targets[$k]}
  if wait "${pids[$k]}"; then
    echo "fuzz $name: clean, $(figures "$name")"
    passed=$((passed + 1))
  else
    status=1 failed=$((failed + 1))
    echo "fuzz $name: FAULT FOUND (log: build/fuzz/logs/$name.log)"
    grep -E 'property broken|ERROR: |SUMMARY: |runtime error|Test unit written' "$build/logs/$name.log" | head -20 || true
  fi
done
rmdir "$TMPDIR" 2>/dev/null || echo "fuzz: the scratch folders of the failed targets are in $TMPDIR"
echo "fuzz: $passed passed, $failed failed"
exit $status
