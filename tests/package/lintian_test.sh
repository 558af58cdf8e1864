#!/usr/bin/env bash
# Builds the Debian package from a build tree and fails on every lintian
# error or warning (informational and pedantic tags are shown, not failed).
# Exit code 77, a skipped test, where lintian is not installed.
set -euo pipefail
build=$1
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed (apt-get install lintian)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vox-lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
status=0
lintian --pedantic --display-info --fail-on error,warning "$work"/out/*.deb >"$work/log" 2>&1 ||
  status=$?
grep -v '^running with root privileges is not recommended!$' "$work/log" || true
exit $status
