#!/usr/bin/env bash
# VOXapply with a stale translation file: one generated source, the file
# VOXrep extracts from it for VOX(it), then an edit of the source, then
# VOXapply with the old file on a fresh copy of the edited source. Printed
# for each edit and run: wall time, peak resident memory (/usr/bin/time) and
# the exit code.
#
#   bench/stale_apply.sh [--bin DIR] [--gen FILE] [--size BYTES] [--runs N]
#                        [--tmp DIR]
#
# --bin is the folder of the programs (default build/release/bin of this
# tree), --gen the corpus generator (default bench/bin/gen_corpus of the same
# build); the corpus is made in a new folder under --tmp, removed at the end.
#
# Edits: "top" adds two lines at the top of the source (every group moved by
# two lines); "de3" changes the VOX(de) lines of three groups (at a quarter,
# half and three quarters of the source), so that those three are refused
# and the rest is placed around them; "deall" changes every VOX(de) line
# (every group that holds one refused, the worst case of the placing).
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
bin="$repo/build/release/bin"
size=100M
runs=3
tmp_root=${TMPDIR:-/tmp}
gen=""
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=${2:?}; shift 2 ;;
    --gen) gen=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --tmp) tmp_root=${2:?}; shift 2 ;;
    *) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
bin=$(cd "$bin" && pwd)
[ -n "$gen" ] || gen="$bin/../bench/bin/gen_corpus"
[ -x "$gen" ] || { echo "stale_apply.sh: $gen not found" >&2; exit 2; }

work=$(mktemp -d "$tmp_root/vox-stale.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --out "$work/pristine" --shape single --size "$size" >/dev/null
(cd "$work/pristine" && "$bin/VOXrep" '*.PRG' 'VOX(it)' >"$work/it.vox")

edit_top() { { printf '* one\r\n* two\r\n'; cat "$1"; } >"$2"; }
edit_de3() {
  local total
  total=$(grep -c 'VOX(de)' "$1")
  awk -v a=$((total / 4)) -v b=$((total / 2)) -v c=$((total * 3 / 4)) '
    /VOX\(de\)/ { n++; if (n == a || n == b || n == c) sub(/"/, "\"Neu ") }
    { print }' "$1" >"$2"
}

edit_deall() { awk '/VOX\(de\)/ { sub(/"/, "\"Neu ") } { print }' "$1" >"$2"; }

for edit in top de3 deall; do
  mkdir -p "$work/$edit"
  "edit_$edit" "$work/pristine/CORPUS.PRG" "$work/$edit/CORPUS.PRG.edited"
  for ((run = 1; run <= runs; ++run)); do
    cp "$work/$edit/CORPUS.PRG.edited" "$work/$edit/CORPUS.PRG"
    rm -f "$work/$edit/CORPUS.BAK"
    status=0
    (cd "$work/$edit" &&
      /usr/bin/time -f '%e s %M KiB' -o "$work/time" "$bin/VOXapply" "$work/it.vox" 'VOX(de)' \
        >"$work/out" 2>&1) || status=$?
    [ "$run" -gt 1 ] || head -n 5 "$work/out" | cut -c1-160 | sed "s/^/  /"
    printf '%s run %d: %s, exit %d, %d lines of messages\n' "$edit" "$run" \
      "$(tail -n 1 "$work/time")" "$status" "$(wc -l <"$work/out")"
  done
done
