#!/usr/bin/env bash
# Walks the whole road on a copy of the example project: extract a translation
# file for Italian, apply the bundled translation, switch the project to
# Italian and back to English, and list it in one language.
#
#   examples/demo.sh BINDIR [WORKDIR]
#
# BINDIR holds the built VOXrep, VOXapply, VOXswap and VOXclean. The copy is
# made in WORKDIR when given (it must not exist yet, and is kept), otherwise in
# a temporary folder that is removed at the end. The files are code page 437
# with CR LF line ends; what is shown is converted to UTF-8 for the terminal.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BINDIR [WORKDIR]" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
for program in VOXrep VOXapply VOXswap VOXclean; do
  if [ ! -x "$bin/$program" ]; then
    echo "$0: $bin/$program not found; build the programs first" >&2
    exit 2
  fi
done
examples=$(cd "$(dirname "$0")" && pwd)

if [ $# -eq 2 ]; then
  work=$2
  mkdir "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/vox-demo.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cp "$examples"/*.PRG "$examples"/*.CH "$examples"/it.vox "$work"/
cd "$work"
export PATH="$bin:$PATH"

# Code page 437 to UTF-8, CR LF to LF, for the terminal only.
to_terminal() {
  if command -v iconv >/dev/null 2>&1; then
    iconv -f CP437 -t UTF-8 | tr -d '\r'
  else
    tr -d '\r'
  fi
}

step=0
heading() {
  step=$((step + 1))
  printf '\n=== %d. %s\n' "$step" "$1"
}

# Shows a command line, runs it through the shell, shows its output (standard
# output and standard error) and its exit code. The demo stops on a failure.
run() {
  printf '$ %s\n' "$1"
  local status
  set +e
  bash -c "$1" 2>&1 | to_terminal
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    printf '(exit code %d)\n' "$status"
    exit 1
  fi
}

# Lines FIRST to LAST of FILE, numbered, for a look at a few groups.
excerpt() {
  printf -- '--- %s, lines %d to %d\n' "$1" "$2" "$3"
  to_terminal <"$1" | awk -v first="$2" -v last="$3" \
    'NR >= first && NR <= last { printf "%4d  %s\n", NR, $0 }'
}

heading "The project: four sources, English active, German and French commented out"
run "ls -l"
excerpt MAIN.PRG 19 27

heading "Extract every text line for translation into Italian"
run "VOXrep '*.PRG' '*.CH' 'VOX(it)' > it-new.vox"
run "head -n 12 it-new.vox"
echo "The bundled it.vox is this file with the VOX(it) lines translated:"
printf '$ diff it-new.vox it.vox | head -n 12\n'
diff it-new.vox it.vox | to_terminal | head -n 12 || true

heading "Apply the Italian translation, keeping English active"
run "VOXapply it.vox 'VOX(us)'"
run "ls -l"
excerpt MAIN.PRG 19 30
mkdir applied
cp ./*.PRG ./*.CH applied/

heading "Switch the project to Italian"
run "VOXswap '*.PRG' '*.CH' 'VOX(it)'"
excerpt MAIN.PRG 19 30

heading "Switch back to English"
run "VOXswap '*.PRG' '*.CH' 'VOX(us)'"
for file in *.PRG *.CH; do
  if ! cmp -s "$file" "applied/$file"; then
    echo "$file differs from its state after the translation was applied" >&2
    exit 1
  fi
done
echo "Every source is again byte for byte as it was after the translation was applied."

heading "List the project in Italian only, without annotations"
run "VOXclean '*.PRG' '*.CH' 'VOX(it)' > listing.txt"
run "sed -n 1,40p listing.txt"

printf '\nDone.\n'
