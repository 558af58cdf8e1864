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
# Listing a test program's tests is only a question: when the first starts
# of a fresh prefix meet, one can fail without any output. Ask again then.
# Test runs are never repeated, so a crash still fails its test.
case " $* " in
  *" --gtest_list_tests "*)
    for attempt in 1 2 3; do
      if out=$("$WINE" "$@"); then
        printf '%s\n' "$out"
        exit 0
      fi
      sleep "$attempt"
    done
    exit 1
    ;;
esac
exec "$WINE" "$@"
