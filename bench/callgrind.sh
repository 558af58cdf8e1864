#!/usr/bin/env bash
# Counts the instructions of the four programs on one source (callgrind).
#
#   bench/callgrind.sh BIN CORPUS OUT
#
# BIN is a folder holding the programs, CORPUS a source (for instance one
# `gen_corpus --shape single --size 100M` makes), OUT a new folder for the
# runs. Run on a copy of CORPUS in OUT: VOXrep and VOXclean 'VOX(de)',
# VOXswap 'VOX(de)', and VOXapply of the file VOXrep 'VOX(it)' writes,
# applied with 'VOX(de)' to the source as it was. Printed: each program's
# instructions and instructions a source line. Left in OUT: the callgrind
# files (cg.rep, cg.clean, cg.swap, cg.apply) and the outputs (rep.out,
# clean.out, it.vox, swapped.PRG, applied.PRG, swap.log, apply.log), for
# callgrind_annotate and for cmp against another build's.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 3 ]; then
  echo "usage: $0 BIN CORPUS OUT" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
corpus=$2
out=$3
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp "$corpus" "$out/CORPUS.PRG"
cd "$out"
lines=$(wc -l < CORPUS.PRG)
count() { valgrind --tool=callgrind --callgrind-out-file="$out/cg.$1" "${@:2}" 2>/dev/null; }

count rep "$bin/VOXrep" CORPUS.PRG 'VOX(de)' > rep.out
count clean "$bin/VOXclean" CORPUS.PRG 'VOX(de)' > clean.out
"$bin/VOXrep" CORPUS.PRG 'VOX(it)' > it.vox
cp CORPUS.PRG orig.PRG
count swap "$bin/VOXswap" CORPUS.PRG 'VOX(de)' > swap.log || true
cp CORPUS.PRG swapped.PRG
cp orig.PRG CORPUS.PRG
rm -f CORPUS.BAK CORPUS.bak
count apply "$bin/VOXapply" it.vox 'VOX(de)' > apply.log || true
cp CORPUS.PRG applied.PRG
for program in rep clean swap apply; do
  total=$(awk '/^summary:/ {print $2}' "cg.$program")
  awk -v p="$program" -v t="$total" -v n="$lines" 'BEGIN { printf "%s %d %.1f\n", p, t, t / n }'
done
