#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its metadata, licence,
# changelog and pages, unpacks it into a temporary root and runs each program
# from there.
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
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
[[ "$(field Maintainer)" != *example.org* ]] || fail "maintainer at example.org"
[[ "$(field Description)" == *VOXapply* ]] || fail "description"

root=$work/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/vox-tools
# The licence in Debian's machine-readable form, its text that of LICENSE.
copyright=$doc/copyright
[ -f "$copyright" ] || fail "no copyright file"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright not machine-readable"
grep -qx "License: Expat" "$copyright" || fail "copyright names no licence"
grep -qx " Permission is hereby granted, free of charge, to any person obtaining a copy" "$copyright" ||
  fail "copyright lacks the licence text"
[ "$(gzip -dc "$doc/changelog.gz" | head -n 1)" = "vox-tools (1.2.0) unstable; urgency=medium" ] ||
  fail "changelog"
for program in VOXrep VOXapply VOXswap VOXclean; do
  [ -x "$root/usr/bin/$program" ] || fail "$program missing"
  # Compressed, and the page itself.
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "$program.1.gz missing"
  gzip -dc "$page" | cmp -s - "$source/man/$program.1" || fail "$program.1.gz is not man/$program.1"
  # Stripped: no symbol table.
  [[ "$(file -b "$root/usr/bin/$program")" == *", stripped"* ]] || fail "$program not stripped"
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
