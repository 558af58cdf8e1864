#!/usr/bin/env bash
# Fails when groff (or mandoc, where installed) has anything to say about a
# manual page.
set -u
status=0
for page in "$@"; do
  out=$(groff -ww -man -z "$page" 2>&1)
  if command -v mandoc >/dev/null 2>&1; then
    out+=$(mandoc -T lint -W warning "$page" 2>&1)
  fi
  if [ -n "$out" ]; then
    printf '%s:\n%s\n' "$page" "$out"
    status=1
  fi
done
exit $status
