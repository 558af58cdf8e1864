#!/bin/sh
# Runs a Windows program under wine for ctest: quiet, without the debugger
# (which would turn a crash into exit code 0), in the prefix of the caller's
# WINEPREFIX. Debian keeps wine64 off PATH.
WINE=${VOX_WINE:-}
if [ -z "$WINE" ]; then
  for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      WINE=$candidate
      break
    fi
  done
fi
if [ -z "$WINE" ]; then
  echo "wine-run.sh: no wine64 found (set VOX_WINE)" >&2
  exit 127
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winedbg.exe=d}
exec "$WINE" "$@"
