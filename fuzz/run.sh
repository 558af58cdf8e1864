#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), runs every target over its seed corpus, then
# lets each explore for a bounded time. Exits non-zero when any target
# crashes, hangs or fails one of its checks; the input that did it is left in
# fuzz/out/TARGET/ (with the target's log).
#
# Usage: fuzz/run.sh [SECONDS]
#   SECONDS  exploration time for all targets together (default 96), shared
#            out evenly; 0 runs the seed corpora only.
# Environment: BUILD_DIR (default build-fuzz in the repository), CXX
# (default clang++).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-96}
build=${BUILD_DIR:-$root/build-fuzz}
out=$root/fuzz/out  # grown corpora, crash inputs and logs; not committed
targets=(line_reader source_line headers translation_reader command_line swap listings apply po_reader)

case $total in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
per_target=$((total / ${#targets[@]}))
if [ "$total" -gt 0 ] && [ "$per_target" -eq 0 ]; then per_target=1; fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DVOX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" fuzz_all

# The program targets work in a scratch directory below TMPDIR; a memory file
# system makes them faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
scratch=$(mktemp -d "$base/vox-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

# Executions and seconds from a libFuzzer log ("Done N runs in S second(s)").
figures() { sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$1" | tail -n 1; }

failed=()
summary=()
for t in "${targets[@]}"; do
  fuzzer=$build/fuzz/bin/fuzz_$t
  seeds=$root/fuzz/corpus/$t
  dir=$out/$t
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/timeout-* "$dir"/oom-* "$dir"/leak-*
  common=(-artifact_prefix="$dir/" -timeout=20 -max_len=2048 -len_control=0)

  echo "== $t: seed corpus"
  if ! "$fuzzer" "${common[@]}" -runs=0 "$seeds" >"$dir/seeds.log" 2>&1; then
    echo "!! $t fails on its seed corpus; see $dir/seeds.log" >&2
    failed+=("$t")
    continue
  fi
  read -r seed_runs _ < <(figures "$dir/seeds.log")

  runs=0 seconds=0
  if [ "$per_target" -gt 0 ]; then
    echo "== $t: exploring for ${per_target}s"
    if ! "$fuzzer" "${common[@]}" -max_total_time="$per_target" -print_final_stats=1 \
      "$dir/corpus" "$seeds" >"$dir/explore.log" 2>&1; then
      echo "!! $t failed; see $dir/explore.log and the input in $dir/" >&2
      grep -A3 -m1 -E 'fuzz check failed|ERROR: (Address|libFuzzer|Undefined)|runtime error' \
        "$dir/explore.log" >&2 || true
      failed+=("$t")
      continue
    fi
    read -r runs seconds < <(figures "$dir/explore.log")
  fi
  summary+=("$(printf '%-20s %6s seeds %10s executions in %4ss' "$t" "$seed_runs" "$runs" "$seconds")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "all fuzz targets passed"
