#!/usr/bin/env bash
# Times the four programs against plain baselines on one generated corpus.
#
#   bench/run.sh [--shape single|many|tiny] [--size BYTES] [--files N]
#                [--runs N] [--warmup N] [--timeout SECONDS] [--only NAMES]
#                [--bin DIR] [--tmp DIR] [--keep]
#
# The corpus (bench/gen_corpus: single is one file of 200 MB, many 200 files
# of 1 MB, tiny 20,000 files of 2 KB; --size sets each file's size, --files
# their number) is made in a new folder under --tmp (default $TMPDIR or /tmp),
# removed at the end unless --keep is given. Every command runs --warmup times
# untimed, then --runs times, the commands interleaved and their order turned
# from run to run. A command that rewrites files gets a fresh copy of the
# corpus before each run; only the command itself is timed. Printed: the
# median wall time of each command, its ratio to each baseline, the medians
# of its user and system CPU time (/usr/bin/time %U and %S: work in the
# program versus work in the kernel), and the peak resident memory
# (/usr/bin/time %M, the largest of all runs). --timeout
# bounds each command (default 600 seconds); one that fails or runs out of
# time is reported and left out of the figures.
#
# --only takes a comma-separated list of programs (VOXrep,VOXclean,VOXswap,
# VOXapply); their baselines come along. --bin is the folder holding the
# programs (default: build/release/bin of this tree); gen_corpus and
# copy_baseline are taken from bench/bin of the same build, or else compiled
# with ${CXX:-c++}.
set -euo pipefail
# Bytes, not characters: sed must see code page 437 letters as plain bytes.
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
shape=single
size=""
files=""
runs=5
warmup=1
limit=600
only="VOXrep,VOXclean,VOXswap,VOXapply"
bin="$repo/build/release/bin"
tmp_root=${TMPDIR:-/tmp}
keep=0

usage() {
  sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --shape) shape=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    --files) files=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --warmup) warmup=${2:?}; shift 2 ;;
    --timeout) limit=${2:?}; shift 2 ;;
    --only) only=${2:?}; shift 2 ;;
    --bin) bin=${2:?}; shift 2 ;;
    --tmp) tmp_root=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) usage ;;
    *) echo "run.sh: unknown option $1" >&2; usage ;;
  esac
done
case $shape in single | many | tiny) ;; *) echo "run.sh: unknown shape $shape" >&2; exit 2 ;; esac
for n in "$runs" "$warmup" "$limit"; do
  case $n in '' | *[!0-9]*) echo "run.sh: not a number: $n" >&2; exit 2 ;; esac
done
[ "$runs" -ge 1 ] || { echo "run.sh: --runs must be at least 1" >&2; exit 2; }

if [ ! -x /usr/bin/time ]; then
  echo "run.sh: /usr/bin/time is missing (apt-get install time)" >&2
  exit 2
fi
if [ -z "${EPOCHREALTIME:-}" ]; then
  echo "run.sh: needs bash 5 or later (EPOCHREALTIME)" >&2
  exit 2
fi
bin=$(cd "$bin" 2>/dev/null && pwd) || { echo "run.sh: no folder $bin; build first or give --bin" >&2; exit 2; }
IFS=',' read -r -a programs <<<"$only"
for program in "${programs[@]}"; do
  case $program in VOXrep | VOXclean | VOXswap | VOXapply) ;; *)
    echo "run.sh: unknown program $program" >&2; exit 2 ;;
  esac
  [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program not found" >&2; exit 2; }
done
[ -x "$bin/VOXrep" ] || { echo "run.sh: $bin/VOXrep not found (makes the translation file)" >&2; exit 2; }

work=$(mktemp -d "$tmp_root/vox-bench.XXXXXX")
# The command being timed runs in a process group of its own (timeout's), out
# of reach of a Ctrl-C; on a stop it is ended here, by its recorded pid.
cleanup() {
  if [ -s "$work/running" ]; then
    kill -TERM "$(cat "$work/running")" 2>/dev/null || true
    sleep 1
  fi
  if [ "$keep" -eq 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tool() {
  local name=$1
  if [ -x "$bin/../bench/bin/$name" ]; then
    echo "$bin/../bench/bin/$name"
  else
    "${CXX:-c++}" -std=c++20 -O2 -o "$work/$name" "$repo/bench/$name.cc"
    echo "$work/$name"
  fi
}
gen=$(tool gen_corpus)
copy=$(tool copy_baseline)

pristine=$work/pristine
corpus=$work/corpus
out=$work/out
gen_args=(--out "$pristine" --shape "$shape")
[ -n "$size" ] && gen_args+=(--size "$size")
[ -n "$files" ] && gen_args+=(--files "$files")
echo "corpus: $("$gen" "${gen_args[@]}")"
(cd "$pristine" && "$bin/VOXrep" '*.PRG' 'VOX(it)' >"$work/it.vox")
echo "translation file for VOXapply: $(wc -c <"$work/it.vox") bytes"
echo "machine: $(nproc) cores; $runs runs after $warmup warm-up; timeout ${limit}s per command"
echo "cpu: $(sed -n '/^model name[[:space:]]*: /{s///p;q}' /proc/cpuinfo 2>/dev/null)"

# --- the commands -----------------------------------------------------------
# Each runs in a subshell and calls `measure` exactly once on the command to
# be timed; `measure` writes the wall time, and /usr/bin/time the peak memory
# and the CPU times.
measure() {
  local start end pid status=0
  start=$EPOCHREALTIME
  timeout --kill-after=10 "$limit" /usr/bin/time -f '%M %U %S' -o "$work/memory" "$@" &
  pid=$!
  echo "$pid" >"$work/running"
  wait "$pid" || status=$?
  end=$EPOCHREALTIME
  rm -f "$work/running"
  [ "$status" -eq 0 ] || return "$status"
  echo "$start $end" >"$work/clock"
}

run_VOXrep() { cd "$corpus" && measure "$bin/VOXrep" '*.PRG' 'VOX(de)' >"$out/result"; }
run_VOXclean() { cd "$corpus" && measure "$bin/VOXclean" '*.PRG' 'VOX(de)' >"$out/result"; }
run_VOXswap() { cd "$corpus" && measure "$bin/VOXswap" '*.PRG' 'VOX(de)'; }
run_VOXapply() { cd "$corpus" && measure "$bin/VOXapply" "$work/it.vox" 'VOX(de)'; }
run_copy_concat() { measure "$copy" concat "$corpus" "$out/result"; }
run_copy_each() { measure "$copy" each "$corpus" "$out"; }
run_cat() { cd "$corpus" && measure cat -- *.PRG >"$out/result"; }
run_cp() { measure cp -R "$corpus" "$out/tree"; }
# The string lines, as the extractor looks for them.
run_sed_strings() { cd "$corpus" && measure sed -n "/['\"]/p" -- *.PRG >"$out/result"; }
# Drop commented language lines and annotations, as the cleaner does.
run_sed_clean() {
  cd "$corpus" && measure sed -e '/^ *\*.*&& VOX(/d' -e 's/  && VOX([^)]*)//' -- *.PRG >"$out/result"
}
# Comment out the us lines and bring the de lines in, in place with backups.
run_sed_swap() {
  cd "$corpus" &&
    measure sed -i.bak -e 's/^ \(.*  && VOX(us)\r\)$/*\1/' -e 's/^\*\(.*  && VOX(de)\r\)$/ \1/' -- *.PRG
}

declare -A label=(
  [VOXrep]="VOXrep '*.PRG' 'VOX(de)' >out"
  [VOXclean]="VOXclean '*.PRG' 'VOX(de)' >out"
  [VOXswap]="VOXswap '*.PRG' 'VOX(de)'"
  [VOXapply]="VOXapply it.vox 'VOX(de)'"
  [copy_concat]="copy_baseline concat (read/write, 64 KiB)"
  [copy_each]="copy_baseline each (read/write, 64 KiB)"
  [cat]="cat *.PRG >out"
  [cp]="cp -R corpus copy"
  [sed_strings]="sed -n (lines with quotes) >out"
  [sed_clean]="sed (drop annotations) >out"
  [sed_swap]="sed -i.bak (swap us/de)"
)
declare -A baselines=(
  [VOXrep]="copy_concat cat sed_strings"
  [VOXclean]="copy_concat cat sed_clean"
  [VOXswap]="copy_each cp sed_swap"
  [VOXapply]="copy_each cp sed_swap"
)
declare -A rewrites=([VOXswap]=1 [VOXapply]=1 [sed_swap]=1)

commands=()
add_command() {
  local c
  for c in "${commands[@]}"; do [ "$c" = "$1" ] && return; done
  commands+=("$1")
}
for program in "${programs[@]}"; do
  add_command "$program"
  for b in ${baselines[$program]}; do add_command "$b"; done
done

dirty=1
restore() {
  rm -rf "$corpus"
  cp -a "$pristine" "$corpus"
  dirty=0
}
results=$work/results
: >"$results"
failed=()

# Runs one command; with a second argument "record", keeps its figures.
run_one() {
  local name=$1 status=0
  if [ "$dirty" -eq 1 ] || [ -n "${rewrites[$name]:-}" ]; then restore; fi
  rm -rf "$out"
  mkdir "$out"
  rm -f "$work/clock" "$work/memory"
  # In the background, so that a stop interrupts the wait at once.
  (run_"$name") >/dev/null 2>"$work/stderr" &
  wait $! || status=$?
  [ -n "${rewrites[$name]:-}" ] && dirty=1
  if [ "$status" -ne 0 ] || [ ! -s "$work/clock" ]; then
    echo "  $name failed (exit $status): $(head -c 300 "$work/stderr")" >&2
    failed+=("$name")
    return
  fi
  if [ "${2:-}" = record ]; then
    read -r start end <"$work/clock"
    echo "$name $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') \
$(tail -n 1 "$work/memory")" >>"$results"
  fi
}

total=$((warmup + runs))
for ((r = 0; r < total; r++)); do
  if [ "$r" -lt "$warmup" ]; then
    echo "warm-up $((r + 1))/$warmup"
    mode=warmup
  else
    echo "run $((r - warmup + 1))/$runs"
    mode=record
  fi
  n=${#commands[@]}
  for ((i = 0; i < n; i++)); do
    run_one "${commands[$(((i + r) % n))]}" "$mode"
  done
done

# --- the figures ------------------------------------------------------------
# A line of $results: name, wall seconds, peak KiB, user seconds, system seconds.
median() { # name [field] -> median of that field (default: the wall time)
  awk -v n="$1" -v f="${2:-2}" '$1 == n { print $f }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2];
      else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
peak() { awk -v n="$1" '$1 == n && $3 > m { m = $3 } END { print m + 0 }' "$results"; }

printf '\n%-46s %12s %10s %12s %9s %9s\n' "command" "median (s)" "ratio" "peak (KiB)" \
  "user (s)" "sys (s)"
for program in "${programs[@]}"; do
  pm=$(median "$program")
  if [ -z "$pm" ]; then
    printf '%-46s %12s\n' "${label[$program]}" "failed"
    continue
  fi
  printf '%-46s %12.4f %10s %12d %9.3f %9.3f\n' "${label[$program]}" "$pm" "" \
    "$(peak "$program")" "$(median "$program" 4)" "$(median "$program" 5)"
  for b in ${baselines[$program]}; do
    bm=$(median "$b")
    if [ -z "$bm" ]; then
      printf '  %-44s %12s\n' "${label[$b]}" "failed"
      continue
    fi
    ratio=$(awk -v p="$pm" -v b="$bm" 'BEGIN { if (b > 0) printf "%.2fx", p / b; else print "-" }')
    printf '  %-44s %12.4f %10s %12d %9.3f %9.3f\n' "${label[$b]}" "$bm" "$ratio" "$(peak "$b")" \
      "$(median "$b" 4)" "$(median "$b" 5)"
  done
done
echo "ratio: the program's median time divided by the baseline's"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed runs: ${failed[*]}" >&2
  exit 1
fi
