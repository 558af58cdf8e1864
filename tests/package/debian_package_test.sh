#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its metadata, unpacks it
# into a temporary root and runs each program from there.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vox-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/*.deb)
fail() { echo "FAIL: $*"; exit 1; }

# Each field is read whole before it is searched: under pipefail, "cmd | grep -q"
# fails at random when grep exits at its match while cmd is still writing.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vox-tools ] || fail "package name"
[ "$(field Version)" = 1.2.0 ] || fail "version"
[[ "$(field Depends)" == *libc6* ]] || fail "dependencies not found by shlibdeps"
[[ "$(field Maintainer)" == *@* ]] || fail "maintainer"
[[ "$(field Description)" == *VOXapply* ]] || fail "description"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in VOXrep VOXapply VOXswap VOXclean; do
  [ -x "$root/usr/bin/$program" ] || fail "$program missing"
  [ -f "$root/usr/share/man/man1/$program.1" ] || fail "$program.1 missing"
  # No parameter: the usage screen on standard error, exit 0, nothing on standard output.
  out=$("$root/usr/bin/$program" 2>"$work/err") || fail "$program usage exit code"
  [ -z "$out" ] || fail "$program wrote to standard output"
  [ "$(head -n 1 "$work/err")" = "$program v1.2" ] || fail "$program usage screen"
done

# One real run from the installed programs: switch a source and list it.
src=$work/src
mkdir "$src"
printf "? 'Hello'  && VOX(us)\r\n* ? 'Hallo'  && VOX(de)\r\nx := 1\r\n" >"$src/A.PRG"
(cd "$src" && "$root/usr/bin/VOXswap" A.PRG 'VOX(de)')
expected=$(printf "   ? 'Hallo'  && VOX(de)\r\n*? 'Hello'  && VOX(us)\r\nx := 1\r\n")
[ "$(cat "$src/A.PRG")" = "$expected" ] || fail "VOXswap from the package"
[ -f "$src/A.bak" ] || fail "no backup"
listing=$(cd "$src" && "$root/usr/bin/VOXclean" A.PRG 'VOX(us)' | tr -d '\r')
grep -qx " ? 'Hello'" <<<"$listing" || fail "VOXclean from the package"
echo "package ok: $(basename "$deb")"
