#!/usr/bin/env bash
# Builds quarry (installing the Debian packages it needs when missing) and starts the
# survival game on the world folder worlds/default with its console. Further arguments
# go to quarry (see ./build/quarry --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_COMPILE_JOBS="$(nproc)" >/dev/null
ninja -C build quarry
exec ./build/quarry --world worlds/default "$@"
