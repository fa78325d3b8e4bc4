#!/usr/bin/env bash
# The include check on small trees written here: a clean tree passes, and each kind of
# bad include (up a layer, into another package's own files, test support from game code,
# an engine file including a game) fails with a line that names the file and the include.
set -euo pipefail

check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_includes.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# write FILE LINE...: a source file of the tree with the given lines.
write() {
  local file="$1"
  shift
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

# The clean tree: every rule is used once the way it allows.
clean_tree() {
  tree="$work/$1"
  write engine/core/value.h '#pragma once'
  write engine/map/map.h '#pragma once' '#include "engine/core/value.h"'
  write engine/server/server.h '#pragma once' '#include "engine/map/map.h"'
  write engine/players/players.h '#pragma once' '#include "engine/server/server.h"'
  write engine/testing/fixtures.h '#pragma once' '#include "engine/players/players.h"'
  write engine/map/map_test.cpp '#include "engine/map/map.h"' '#include "engine/testing/fixtures.h"'
  write engine/players/players_test_support.h '#pragma once' '#include "engine/testing/fixtures.h"'
  write survival/game.h '#pragma once' '#include "engine/server/server.h"'
  write survival/CORE/vkr_util/vkr_util.h '#pragma once' '#include "survival/game.h"'
  write survival/CORE/vkr_util/load_report.h '#pragma once'
  write survival/CORE/vkr_util/util_test_support.h '#pragma once'
  write survival/CORE/vkr_util/package.cpp '#include "survival/CORE/vkr_util/load_report.h"'
  write survival/ITEMS/vkr_core/stone.cpp '#include "survival/CORE/vkr_util/vkr_util.h"' \
    '#include "survival/ITEMS/vkr_end/vkr_end_fields.h"'
  # A field header, which any package may include.
  write survival/ITEMS/vkr_end/vkr_end_fields.h '#pragma once' '#include "engine/core/value.h"'
  write survival/ITEMS/vkr_core/stone_test.cpp '#include "survival/CORE/vkr_util/util_test_support.h"' \
    '#include "engine/players/players_test_support.h"'
  # A package whose interface object is named apart from its folder.
  write survival/HUD/pellusk/zq.h '#pragma once'
  write survival/HUD/pellusk/bars.h '#pragma once'
  write survival/PLAYER/vkr_hunger/eating.cpp '#include "survival/HUD/pellusk/zq.h"'
  # The signal circuits' packages sit one folder deeper.
  write survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h '#pragma once'
  write survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h '#pragma once'
  write survival/ITEMS/REDSTONE/ohmlinks/queue.cpp '#include "survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h"'
  write survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp '#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"'
  write app/main.cpp '#include "survival/game.h"'
}

# expect NAME WANT_STATUS WANT_LINE: runs the check on $tree; WANT_LINE must be printed.
expect() {
  local name="$1" want_status="$2" want_line="$3" out status=0
  out="$("$check" "$tree" 2>&1)" || status=$?
  if [ "$status" -ne "$want_status" ]; then
    echo "FAIL $name: exit status $status, expected $want_status"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  elif [ -n "$want_line" ] && ! grep -qF -- "$want_line" <<<"$out"; then
    echo "FAIL $name: no line \"$want_line\" in:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  elif [ -z "$want_line" ] && [ -n "$out" ]; then
    echo "FAIL $name: unexpected output:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# name | file | include it gets | the line the check prints
cases=(
  "upward include|engine/core/x.h|engine/map/map.h|engine/core/x.h: includes engine/map/map.h: the layer core does not use map"
  "server below players|engine/server/active.cpp|engine/players/players.h|engine/server/active.cpp: includes engine/players/players.h: the layer server does not use players"
  "engine includes a game|engine/map/map.cpp|survival/game.h|engine/map/map.cpp: includes survival/game.h: the engine includes no game or app code"
  "private header of a package|survival/ITEMS/vkr_core/stone.cpp|survival/CORE/vkr_util/load_report.h|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/load_report.h: not the public header of the package vkr_util"
  "own-named package's private header|survival/PLAYER/vkr_hunger/eating.cpp|survival/HUD/pellusk/bars.h|survival/PLAYER/vkr_hunger/eating.cpp: includes survival/HUD/pellusk/bars.h: not the public header of the package pellusk"
  "private header of a signal package|survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp|survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h|survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp: includes survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h: not the public header of the package ohmlinks"
  "game code includes engine test support|survival/ITEMS/vkr_core/stone.cpp|engine/players/players_test_support.h|survival/ITEMS/vkr_core/stone.cpp: includes engine/players/players_test_support.h: test support is included by tests only"
  "game code includes a package's test support|survival/ITEMS/vkr_core/stone.cpp|survival/CORE/vkr_util/util_test_support.h|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/util_test_support.h: test support is included by tests only"
  "field header includes more than the engine's core|survival/ITEMS/vkr_end/vkr_end_fields.h|engine/map/map.h|survival/ITEMS/vkr_end/vkr_end_fields.h: includes engine/map/map.h: a field header includes only engine/core headers"
  "another package's own header named like a field header|survival/ITEMS/vkr_core/stone.cpp|survival/CORE/vkr_util/vkr_end_fields.h|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/vkr_end_fields.h: not the public header of the package vkr_util"
  "engine code includes the fixtures|engine/players/players.cpp|engine/testing/fixtures.h|engine/players/players.cpp: includes engine/testing/fixtures.h: test support is included by tests only"
)

clean_tree clean
expect "clean tree" 0 ""

i=0
for row in "${cases[@]}"; do
  IFS='|' read -r name file inc line <<<"$row"
  i=$((i + 1))
  clean_tree "case$i"
  printf '#include "%s"\n' "$inc" >>"$tree/$file"
  expect "$name" 1 "$line"
done

# A listed known violation is not reported; the rest of the tree still is checked.
clean_tree allowed
printf '#include "%s"\n' survival/CORE/vkr_util/load_report.h >>"$tree/survival/ITEMS/vkr_core/stone.cpp"
write scripts/include_check_allow.txt '# known' \
  'survival/ITEMS/vkr_core/stone.cpp survival/CORE/vkr_util/load_report.h'
expect "allowlisted violation" 0 ""
printf '#include "%s"\n' engine/map/map.h >>"$tree/engine/core/value.h"
expect "allowlist keeps other violations" 1 \
  "engine/core/value.h: includes engine/map/map.h: the layer core does not use map"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
