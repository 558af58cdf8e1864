#!/usr/bin/env bash
# Runs the same road over the bundled example with two builds of the four
# programs, the native one and the Windows one under wine, and compares them
# byte for byte: standard output, exit codes and every file left behind.
# Standard error is compared with CR LF taken as LF (a Windows console's
# line end).
#
#   tests/windows/compare_example.sh NATIVE_BINDIR WINDOWS_BINDIR
#
# WINEPREFIX must name a prefix that wineboot has set up.
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
wine_run=$source_dir/cmake/wine-run.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/vox-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Wrappers that run the Windows programs under their plain names.
mkdir "$work/wine-bin"
for program in VOXrep VOXapply VOXswap VOXclean; do
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$windows/$program.exe" \
    >"$work/wine-bin/$program"
  chmod +x "$work/wine-bin/$program"
done

# The road: each step's standard output, standard error and exit code are
# kept in the step's own files beside the project.
road() {
  local bin=$1 dir=$2
  mkdir -p "$dir/project" "$dir/out"
  cp "$source_dir"/examples/*.PRG "$source_dir"/examples/*.CH "$source_dir"/examples/it.vox \
    "$dir/project/"
  cd "$dir/project"
  local step=0
  run() {
    step=$((step + 1))
    set +e
    "$bin/$1" "${@:2}" >"$dir/out/$step.stdout" 2>"$dir/out/$step.stderr"
    echo $? >"$dir/out/$step.exit"
    set -e
    tr -d '\r' <"$dir/out/$step.stderr" >"$dir/out/$step.stderr-lf"
    rm "$dir/out/$step.stderr"
  }
  run VOXrep
  run VOXrep '*.PRG' '*.CH' 'VOX(it)'
  run VOXrep '*.prg' '*.ch' 'VOX(it)' /ADD
  run VOXapply it.vox 'VOX(us)'
  run VOXrep '*.PRG' '*.CH' 'VOX(it)' /NEW
  run VOXswap '*.PRG' '*.CH' 'VOX(it)'
  run VOXclean MAIN.PRG 'VOX(it)'
  run VOXclean '*.PRG' '*.CH' 'VOX(de)'
  run VOXswap '*.PRG' '*.CH' 'VOX(us)'
  run VOXswap '*.PRG' 'VOX()'
  run VOXapply it.vox 'VOX(fr)' /CHECK
  run VOXapply it.vox 'VOX(fr)'
  run VOXapply NOSUCH.VOX 'VOX(us)'
  run VOXclean NOSUCH.PRG
  cd /
}

road "$native" "$work/native"
road "$work/wine-bin" "$work/windows"

if diff -r "$work/native" "$work/windows"; then
  echo "compare_example: $(ls "$work/native/out" | grep -c exit) runs, the same bytes"
else
  echo "compare_example: the Windows build differs (above)" >&2
  exit 1
fi
