#!/usr/bin/env bash
# The include check on small trees written here: a clean tree passes, and each kind of
# bad include (up a layer, into another package's own files, test support from game code,
# an engine file including a game, a package that loads later, a package cycle, an engine
# header off the games' surface, an include written in angle brackets or relative to the
# file) fails with a line that names the file and the include.
set -euo pipefail

check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_includes.sh"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

# write FILE LINE...: a source file of the tree with the given lines.
write() {
  local file="$1"
  shift
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

surface="// Part of the engine's surface for games."

# The clean tree: every rule is used once the way it allows.
clean_tree() {
  tree="$work/$1"
  write engine/core/value.h '// Values.' "$surface" '#pragma once'
  write engine/core/custom_field.h '// Typed fields.' "$surface" '#pragma once'
  write engine/map/map.h '// The map.' "$surface" '#pragma once' '#include "engine/core/value.h"'
  write engine/map/section_cache.h '// What the map keeps of a section.' '#pragma once'
  write engine/map/map.cpp '#include "engine/map/map.h"' '#include "engine/map/section_cache.h"'
  write engine/server/server.h '// The server.' "$surface" '#pragma once' '#include "engine/map/map.h"'
  write engine/players/players.h '#pragma once' '#include "engine/server/server.h"'
  write engine/testing/fixtures.h '#pragma once' '#include "engine/players/players.h"'
  write engine/map/map_test.cpp '#include "engine/map/map.h"' '#include "engine/testing/fixtures.h"'
  write engine/players/players_test_support.h '#pragma once' '#include "engine/testing/fixtures.h"'
  write survival/game.h '#pragma once' '#include "engine/server/server.h"'
  # The load table: the core library, the bar library, the core blocks, the signal core
  # and its wire, the hunger.
  write survival/game.cpp '#include "survival/game.h"' \
    '#include "survival/CORE/vkr_util/vkr_util.h"' \
    '#include "survival/ITEMS/vkr_core/vkr_core.h"' \
    'constexpr PackageRow kPackages[] = {' \
    '    {"vkr_util", "CORE/vkr_util", load_vkr_util},' \
    '    // The bars before their users.' \
    '    {"pellusk", "HUD/pellusk", load_pellusk},' \
    '    {"vkr_core", "ITEMS/vkr_core", load_vkr_core},' \
    '    {"ohmlinks", "ITEMS/REDSTONE/ohmlinks", load_ohmlinks},' \
    '    {"ohmlinks_wires", "ITEMS/REDSTONE/ohmlinks_wires",' \
    '     load_ohmlinks_wires},' \
    '    {"vkr_hunger", "PLAYER/vkr_hunger", load_vkr_hunger},' \
    '};'
  write survival/CORE/vkr_util/vkr_util.h '#pragma once' '#include "survival/game.h"'
  write survival/CORE/vkr_util/load_report.h '#pragma once'
  write survival/CORE/vkr_util/util_test_support.h '#pragma once'
  write survival/CORE/vkr_util/package.cpp '#include "survival/CORE/vkr_util/load_report.h"'
  write survival/ITEMS/vkr_core/vkr_core.h '#pragma once'
  write survival/ITEMS/vkr_core/stone.cpp '#include "survival/CORE/vkr_util/vkr_util.h"' \
    '#include "engine/map/map.h"'
  write survival/ITEMS/vkr_core/stone_test.cpp '#include "survival/CORE/vkr_util/util_test_support.h"' \
    '#include "engine/players/players_test_support.h"'
  # A package whose interface object is named apart from its folder.
  write survival/HUD/pellusk/zq.h '#pragma once'
  write survival/HUD/pellusk/bars.h '#pragma once'
  write survival/PLAYER/vkr_hunger/vkr_hunger.h '#pragma once' '#include "survival/HUD/pellusk/zq.h"'
  write survival/PLAYER/vkr_hunger/eating.cpp '#include "survival/HUD/pellusk/zq.h"'
  # A field header: any package may include it, also one that loads earlier.
  write survival/PLAYER/vkr_hunger/vkr_hunger_fields.h '#pragma once' '#include "engine/core/custom_field.h"'
  write survival/ITEMS/vkr_core/craftitems.cpp '#include "survival/PLAYER/vkr_hunger/vkr_hunger_fields.h"'
  # The test of an earlier package may include a later package's interface header.
  write survival/ITEMS/vkr_core/craftitems_test.cpp '#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"'
  # A package not built yet: its folder holds only its field header.
  write survival/ITEMS/vkr_bows/vkr_bows_fields.h '#pragma once' '#include "engine/core/value.h"'
  # The signal circuits' packages sit one folder deeper.
  write survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h '#pragma once'
  write survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h '#pragma once'
  write survival/ITEMS/REDSTONE/ohmlinks/queue.cpp '#include "survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h"'
  write survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp '#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"' \
    '#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"' '#include <vector>' '#include <gtest/gtest.h>'
  # The tutorial: its packages sit right under its folder.
  write tutorial/game.cpp '#include "tutorial/default/default.h"' \
    'constexpr PackageRow kPackages[] = {' \
    '    {"default", "default", load_default},' \
    '    {"tutorial", "tutorial", load_tutorial},' \
    '};'
  write tutorial/default/default.h '#pragma once' '#include "engine/server/server.h"'
  write tutorial/default/sounds_internal.h '#pragma once'
  write tutorial/tutorial/progress.cpp '#include "tutorial/default/default.h"'
  write app/main.cpp '#include "survival/game.h"' '#include "engine/map/section_cache.h"'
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
  elif [ -z "$want_line" ] &&
       [ "$out" != "check_includes: 0 forward includes, 0 package cycles, 0 other violations" ]; then
    echo "FAIL $name: unexpected output:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# name | file | include as written | the line the check prints
cases=(
  "upward include|engine/core/x.h|\"engine/map/map.h\"|engine/core/x.h: includes engine/map/map.h: the layer core does not use map"
  "server below players|engine/server/active.cpp|\"engine/players/players.h\"|engine/server/active.cpp: includes engine/players/players.h: the layer server does not use players"
  "engine includes a game|engine/map/map.cpp|\"survival/game.h\"|engine/map/map.cpp: includes survival/game.h: the engine includes no game or app code"
  "private header of a package|survival/ITEMS/vkr_core/stone.cpp|\"survival/CORE/vkr_util/load_report.h\"|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/load_report.h: not the public header of the package vkr_util"
  "own-named package's private header|survival/PLAYER/vkr_hunger/eating.cpp|\"survival/HUD/pellusk/bars.h\"|survival/PLAYER/vkr_hunger/eating.cpp: includes survival/HUD/pellusk/bars.h: not the public header of the package pellusk"
  "private header of a signal package|survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp|\"survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h\"|survival/ITEMS/REDSTONE/ohmlinks_wires/wires.cpp: includes survival/ITEMS/REDSTONE/ohmlinks/queue_internal.h: not the public header of the package ohmlinks"
  "private header of a tutorial package|tutorial/tutorial/progress.cpp|\"tutorial/default/sounds_internal.h\"|tutorial/tutorial/progress.cpp: includes tutorial/default/sounds_internal.h: not the public header of the package default"
  "game code includes engine test support|survival/ITEMS/vkr_core/stone.cpp|\"engine/players/players_test_support.h\"|survival/ITEMS/vkr_core/stone.cpp: includes engine/players/players_test_support.h: test support is included by tests only"
  "game code includes a package's test support|survival/ITEMS/vkr_core/stone.cpp|\"survival/CORE/vkr_util/util_test_support.h\"|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/util_test_support.h: test support is included by tests only"
  "engine code includes the fixtures|engine/players/players.cpp|\"engine/testing/fixtures.h\"|engine/players/players.cpp: includes engine/testing/fixtures.h: test support is included by tests only"
  "forward include|survival/ITEMS/vkr_core/craftitems.cpp|\"survival/PLAYER/vkr_hunger/vkr_hunger.h\"|survival/ITEMS/vkr_core/craftitems.cpp: includes survival/PLAYER/vkr_hunger/vkr_hunger.h: the package vkr_hunger loads after vkr_core"
  "forward include between signal packages|survival/ITEMS/REDSTONE/ohmlinks/queue.cpp|\"survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h\"|survival/ITEMS/REDSTONE/ohmlinks/queue.cpp: includes survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h: the package ohmlinks_wires loads after ohmlinks"
  "forward include in the tutorial|tutorial/default/default.h|\"tutorial/tutorial/tutorial.h\"|tutorial/default/default.h: includes tutorial/tutorial/tutorial.h: the package tutorial loads after default"
  "package cycle|survival/CORE/vkr_util/package.cpp|\"survival/ITEMS/vkr_core/vkr_core.h\"|survival/CORE/vkr_util: package cycle: vkr_util -> vkr_core -> vkr_util"
  "interface header of a package without a row|survival/ITEMS/vkr_core/stone.cpp|\"survival/ITEMS/vkr_bows/vkr_bows.h\"|survival/ITEMS/vkr_core/stone.cpp: includes survival/ITEMS/vkr_bows/vkr_bows.h: the package vkr_bows has no row in the load table of survival/game.cpp; only its field header may be included"
  "package code without a row|survival/ITEMS/vkr_bows/bows.cpp|\"survival/ITEMS/vkr_bows/vkr_bows_fields.h\"|survival/ITEMS/vkr_bows/bows.cpp: the package vkr_bows has no row in the load table of survival/game.cpp; until it has one its folder holds only vkr_bows_fields.h"
  "field header beyond engine/core|survival/PLAYER/vkr_hunger/vkr_hunger_fields.h|\"engine/map/map.h\"|survival/PLAYER/vkr_hunger/vkr_hunger_fields.h: includes engine/map/map.h: a field header includes only engine/core headers"
  "engine-internal header from game code|survival/ITEMS/vkr_core/stone.cpp|\"engine/map/section_cache.h\"|survival/ITEMS/vkr_core/stone.cpp: includes engine/map/section_cache.h: not part of the engine's surface for games"
  "engine-internal header from a game test|survival/ITEMS/vkr_core/stone_test.cpp|\"engine/map/section_cache.h\"|survival/ITEMS/vkr_core/stone_test.cpp: includes engine/map/section_cache.h: not part of the engine's surface for games"
  "angle brackets inside the tree|survival/ITEMS/vkr_core/stone.cpp|<survival/CORE/vkr_util/vkr_util.h>|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/vkr_util.h: written in angle brackets"
  "angle brackets hide a private header|survival/ITEMS/vkr_core/stone.cpp|<survival/CORE/vkr_util/load_report.h>|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/load_report.h: not the public header of the package vkr_util"
  "include up the folders|survival/ITEMS/vkr_core/stone.cpp|\"../../CORE/vkr_util/vkr_util.h\"|survival/ITEMS/vkr_core/stone.cpp: includes ../../CORE/vkr_util/vkr_util.h: written relative to the file; an include of the tree is written from the tree's root, as \"survival/CORE/vkr_util/vkr_util.h\""
  "relative include hides a private header|survival/ITEMS/vkr_core/stone.cpp|\"../../CORE/vkr_util/load_report.h\"|survival/ITEMS/vkr_core/stone.cpp: includes survival/CORE/vkr_util/load_report.h: not the public header of the package vkr_util"
  "include beside the file|survival/ITEMS/vkr_core/stone.cpp|\"vkr_core.h\"|survival/ITEMS/vkr_core/stone.cpp: includes vkr_core.h: written relative to the file"
)

clean_tree clean
expect "clean tree" 0 ""

i=0
for row in "${cases[@]}"; do
  IFS='|' read -r name file inc line <<<"$row"
  i=$((i + 1))
  clean_tree "case$i"
  [ -f "$tree/$file" ] || write "$file" '#pragma once'
  # Includes of files the clean tree lacks name headers that a real tree would have.
  target="${inc:1:${#inc}-2}"
  case "$target" in
    survival/*|tutorial/*) [ -f "$tree/$target" ] || write "$target" '#pragma once' ;;
  esac
  printf '#include %s\n' "$inc" >>"$tree/$file"
  expect "$name" 1 "$line"
done

# The count line names each kind.
clean_tree counts
printf '#include "%s"\n' survival/PLAYER/vkr_hunger/vkr_hunger.h >>"$tree/survival/ITEMS/vkr_core/craftitems.cpp"
expect "counts" 1 "check_includes: 1 forward includes, 0 package cycles, 0 other violations"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
