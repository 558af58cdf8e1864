#!/usr/bin/env bash
# Builds the four programs and runs them on a copy of the bundled example.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target VOXrep VOXapply VOXswap VOXclean
bash examples/demo.sh "$PWD/build/release/bin"
