#!/usr/bin/env bash
# The map of the tree on small trees written here: --write puts the map between the README's
# markers and leaves the rest alone, after which --check passes; --check fails on a map that
# no longer matches (a new package, a changed opening sentence); a package without its
# interface header, a header without an opening comment, a layer without its comment and a
# README without the markers are reported and nothing is written.
set -euo pipefail

script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tree_map.sh"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

# write FILE LINE...: a file of the tree with the given lines.
write() {
  local file="$1"
  shift
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

begin='<!-- The map of the tree: written by scripts/tree_map.sh --write; do not edit by hand. -->'
end='<!-- End of the map of the tree. -->'

# The small tree: two engine layers; a survival game of three rows (one with a field header
# too, one whose interface object is named apart from its folder, one in the signal folder
# and split over two lines) beside a commented-out row, a package that is only a field
# header and a folder that is neither; a tutorial of one row.
small_tree() {
  tree="$work/$1"
  write engine/CMakeLists.txt 'function(engine_layer name)' 'endfunction()' '' \
    '# Values and text.' 'engine_layer(core)' '# The map: sections and' '# their blocks.' \
    'engine_layer(map core)' 'find_package(Threads REQUIRED)'
  write scripts/check_includes.sh "interface_headers='" 'pellusk zq.h' "'"
  write survival/game.cpp '#include "survival/game.h"' \
    'constexpr PackageRow kPackages[] = {' \
    '    {"vkr_util", "CORE/vkr_util", load_vkr_util},' \
    '    // {"vkr_old", "CORE/vkr_old", load_vkr_old},' \
    '    {"pellusk", "HUD/pellusk", load_pellusk},  // The bars before their users.' \
    '    {"ohmlinks_wires",' \
    '     "ITEMS/REDSTONE/ohmlinks_wires", load_ohmlinks_wires},' \
    '};' 'constexpr Other kOther[] = {{"not", "a row"}};'
  write survival/CORE/vkr_util/vkr_util.h '// The toolbox: pillars, e.g. logs, and the file doc.tvx.' \
    '// Its second sentence is left out.' '#pragma once'
  write survival/CORE/vkr_util/vkr_util_fields.h '// A row has its interface header in the map.' '#pragma once'
  write survival/HUD/pellusk/zq.h '// The bar library `zq`: bars in slots' '// above the hotbar.' \
    '//' '// How they are drawn.' '#pragma once'
  write survival/HUD/pellusk/pellusk.h '// Not the interface header.' '#pragma once'
  write survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h '// Redstone wire.' '#pragma once'
  write survival/ITEMS/vkr_bows/vkr_bows_fields.h '// The bow names that others use.' '#pragma once'
  write survival/ITEMS/vkr_bows/notes.txt 'not a header'
  write survival/ITEMS/vkr_empty/readme.txt 'a folder with neither a row nor a field header'
  write tutorial/game.cpp 'constexpr PackageRow kPackages[] = {' \
    '    {"default", "default", load_default},' '};'
  write tutorial/default/default.h "// The tutorial's base package \`default\`." '#pragma once'
  write README.md '# The project' '' '## Layout' '' 'Before the map.' '' "$begin" 'stale text' \
    "$end" '' 'After the map.'
}

# The map the small tree must give, between the markers.
want_map() {
  cat <<'EOF'
The engine's layers, lowest first (the `engine_layer()` lines of
`engine/CMakeLists.txt`); a layer's files include only its own layer and those it uses:

- `engine/core`: Values and text.
- `engine/map` (uses core): The map: sections and their blocks.

The survival game's packages in load order (the `kPackages` rows of `survival/game.cpp`), each with
the opening sentence of its interface header:

- `vkr_util` (`survival/CORE/vkr_util/vkr_util.h`): The toolbox: pillars, e.g. logs, and the file doc.tvx.
- `pellusk` (`survival/HUD/pellusk/zq.h`): The bar library `zq`: bars in slots above the hotbar.
- `ohmlinks_wires` (`survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h`): Redstone wire.

Packages that other packages name before they are built (so far only a field header):

- `vkr_bows` (`survival/ITEMS/vkr_bows/vkr_bows_fields.h`): The bow names that others use.

The tutorial game's packages in load order (the `kPackages` rows of `tutorial/game.cpp`), each with
the opening sentence of its interface header:

- `default` (`tutorial/default/default.h`): The tutorial's base package `default`.
EOF
}

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# run MODE: the script on $tree; sets out and status.
run() {
  status=0
  out="$("$script" "$@" "$tree" 2>&1)" || status=$?
}

# The small tree: the printed map, then --write and --check.
small_tree clean
run
if [ "$status" -ne 0 ] || [ "$out" != "$(want_map)" ]; then
  fail "the map of the small tree (status $status):"
  diff <(want_map) <(printf '%s\n' "$out") || true
else
  echo "ok   the map of the small tree"
fi
run --write
want_readme="$(printf '%s\n' '# The project' '' '## Layout' '' 'Before the map.' '' "$begin" ''
  want_map
  printf '%s\n' '' "$end" '' 'After the map.')"
if [ "$status" -ne 0 ] || [ "$(cat "$tree/README.md")" != "$want_readme" ]; then
  fail "--write puts the map between the markers (status $status):"
  diff <(printf '%s\n' "$want_readme") "$tree/README.md" || true
else
  echo "ok   --write puts the map between the markers"
fi
run --check
if [ "$status" -ne 0 ]; then
  fail "--check after --write: exit status $status: $out"
else
  echo "ok   --check after --write"
fi
run --write
if [ "$status" -ne 0 ] || [ "$(cat "$tree/README.md")" != "$want_readme" ]; then
  fail "a second --write changes nothing"
else
  echo "ok   a second --write changes nothing"
fi

# A merge in which both sides changed the map leaves conflict lines between the markers;
# --write replaces them with the map.
{
  sed "/^$end\$/,\$d" "$tree/README.md"
  printf '%s\n' '<<<<<<< HEAD' '- `vkr_ours`: ours' '=======' '- `vkr_theirs`: theirs' '>>>>>>> other'
  sed -n "/^$end\$/,\$p" "$tree/README.md"
} >"$work/conflicted"
mv "$work/conflicted" "$tree/README.md"
run --check
first_status="$status"
run --write
if [ "$first_status" -ne 1 ] || [ "$status" -ne 0 ] || [ "$(cat "$tree/README.md")" != "$want_readme" ]; then
  fail "--write after a conflicted merge (check $first_status, write $status):"
  diff <(printf '%s\n' "$want_readme") "$tree/README.md" || true
else
  echo "ok   --write replaces the conflict lines of a merge"
fi

# name | file | its lines (separated by ;) | a line the script prints
stale_cases=(
  "a new package row|survival/game.cpp|constexpr PackageRow kPackages[] = {;    {\"vkr_util\", \"CORE/vkr_util\", load_vkr_util},;    {\"vkr_new\", \"CORE/vkr_new\", load_vkr_new},;};|+- \`vkr_new\` (\`survival/CORE/vkr_new/vkr_new.h\`): The new package."
  "a changed opening sentence|survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h|// Redstone wire in 81 shapes.;#pragma once|+- \`ohmlinks_wires\` (\`survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h\`): Redstone wire in 81 shapes."
  "a new field header|survival/ITEMS/vkr_clock/vkr_clock_fields.h|// The clock's names.;#pragma once|+- \`vkr_clock\` (\`survival/ITEMS/vkr_clock/vkr_clock_fields.h\`): The clock's names."
  "a new layer|engine/CMakeLists.txt|# Values.;engine_layer(core);# The map.;engine_layer(map core);# The server.;engine_layer(server core map)|+- \`engine/server\` (uses core, map): The server."
)
for row in "${stale_cases[@]}"; do
  IFS='|' read -r name file lines line <<<"$row"
  small_tree "stale"
  run --write
  IFS=';' read -r -a content <<<"$lines"
  write "$file" "${content[@]}"
  write survival/CORE/vkr_new/vkr_new.h '// The new package.' '#pragma once'
  run --check
  if [ "$status" -ne 1 ] || ! grep -qF -- "$line" <<<"$out" ||
     ! grep -qF "run scripts/tree_map.sh --write" <<<"$out"; then
    fail "--check finds $name: exit status $status, expected 1 and \"$line\" in:"
    printf '%s\n' "$out"
    continue
  fi
  run --write
  run --check
  if [ "$status" -ne 0 ]; then
    fail "--check after --write with $name: $out"
  else
    echo "ok   --check finds $name; --write mends it"
  fi
done

# name | file | its lines (separated by ;) or - to remove it | the line the script prints
problem_cases=(
  "a row without its interface header|survival/HUD/pellusk/zq.h|-|tree_map: the package pellusk (survival/HUD/pellusk) has no interface header survival/HUD/pellusk/zq.h"
  "a header without an opening comment|survival/CORE/vkr_util/vkr_util.h|#pragma once;// Too late.|tree_map: survival/CORE/vkr_util/vkr_util.h opens with no comment saying what it holds"
  "a field header without an opening comment|survival/ITEMS/vkr_bows/vkr_bows_fields.h|#pragma once|tree_map: survival/ITEMS/vkr_bows/vkr_bows_fields.h opens with no comment saying what it holds"
  "a layer without its comment|engine/CMakeLists.txt|# Values.;engine_layer(core);engine_layer(map core)|tree_map: engine/CMakeLists.txt: the layer map has no comment line above its engine_layer() line"
  "a README without the markers|README.md|# The project;;Before the map.|has no map markers; put these two lines where the map goes:"
)
for row in "${problem_cases[@]}"; do
  IFS='|' read -r name file lines line <<<"$row"
  small_tree "problem"
  if [ "$lines" = - ]; then
    rm "$tree/$file"
  else
    IFS=';' read -r -a content <<<"$lines"
    write "$file" "${content[@]}"
  fi
  before="$(cat "$tree/README.md")"
  run --write
  if [ "$status" -ne 1 ] || ! grep -qF -- "$line" <<<"$out"; then
    fail "$name: exit status $status, expected 1 and \"$line\" in:"
    printf '%s\n' "$out"
  elif [ "$(cat "$tree/README.md")" != "$before" ]; then
    fail "$name: README.md was written"
  else
    echo "ok   $name is reported and nothing is written"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
