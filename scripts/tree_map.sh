#!/usr/bin/env bash
# Writes the map of the tree that README.md's Layout section holds: the engine's layers
# lowest first, then each game's packages in load order, each with the opening sentence of
# its interface header, then the packages that so far are only a field header.
#
#   scripts/tree_map.sh [TREE]            prints the map
#   scripts/tree_map.sh --write [TREE]    puts it into TREE/README.md between the markers
#   scripts/tree_map.sh --check [TREE]    exits 1, with a diff, when README.md's map differs
#
# TREE defaults to the repository this script lies in. What the map is made of:
# - the engine's layers: the engine_layer(<layer> <layers it uses...>) lines of
#   engine/CMakeLists.txt, each described by the comment lines right above it;
# - a game's packages: the rows of its load table (`kPackages` in survival/game.cpp,
#   tutorial/game.cpp), each described by the first sentence of its interface header's
#   opening comment (<folder>/<pkg>.h, or the header that scripts/check_includes.sh names
#   for a package whose interface object has a name of its own);
# - a package folder without a row that holds its field header <pkg>_fields.h: the first
#   sentence of that header.
# A layer without its comment, a row whose folder has no interface header, and a header
# without an opening comment are reported, and the map is not written.
set -euo pipefail

mode=print
case "${1:-}" in
  --write | --check)
    mode="${1#--}"
    shift
    ;;
esac
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
if [ ! -d "$root" ]; then
  echo "tree_map: no such folder: $root" >&2
  exit 2
fi
cd "$root"

begin_marker='<!-- The map of the tree: written by scripts/tree_map.sh --write; do not edit by hand. -->'
end_marker='<!-- End of the map of the tree. -->'

# A problem found while the map is made: a line of its own, taken out of the map below.
problem() { printf 'PROBLEM %s\n' "$1"; }

# The first sentence of a header's opening comment (its leading // lines, up to the first
# empty comment line); nothing when the header opens with no comment.
opening_sentence() {
  awk '
    !/^[[:space:]]*\/\// { exit }
    {
      line = $0
      sub(/^[[:space:]]*\/\/[[:space:]]?/, "", line)
      if (line ~ /^[[:space:]]*$/) exit
      text = (text == "") ? line : text " " line
    }
    END {
      # A sentence ends at a full stop followed by the end, or by a space and a capital
      # letter, a quote or a backtick (so "e.g. the" and "doc.tvx" go on).
      n = length(text)
      for (i = 1; i <= n; ++i) {
        if (substr(text, i, 1) != ".") continue
        if (i == n) break
        nx = substr(text, i + 1, 2)
        if (nx ~ /^ [A-Z"`(]/) { text = substr(text, 1, i); break }
      }
      sub(/[[:space:]]+$/, "", text)
      print text
    }' "$1"
}

# Packages whose interface object has a name of its own ("<folder> <header>" lines): the
# same table as the include check's.
interface_headers=""
if [ -f scripts/check_includes.sh ]; then
  interface_headers="$(sed -n "/^interface_headers='/,/^'/p" scripts/check_includes.sh |
    sed '1d;$d')"
fi
interface_header_of() {
  local folder="$1" base
  base="$(basename "$folder")"
  local named
  named="$(awk -v b="$base" '$1 == b { print $2 }' <<<"$interface_headers")"
  printf '%s/%s\n' "$folder" "${named:-$base.h}"
}

# The rows of a game's load table: "<name> <folder>" a line, in load order.
load_rows() {
  local file="$1/game.cpp"
  [ -f "$file" ] || return 0
  sed -n '/kPackages\[\][^=]*=[[:space:]]*{/,/^[[:space:]]*};/p' "$file" | sed 's://.*$::' |
    tr '\n' ' ' |
    grep -oE '\{[[:space:]]*"[^"]*"[[:space:]]*,[[:space:]]*"[^"]*"' |
    sed -E 's/^\{[[:space:]]*"([^"]*)"[[:space:]]*,[[:space:]]*"([^"]*)"$/\1 \2/' || true
}

# The package folders of a game, as the include check finds them: survival/<GROUP>/<pkg>
# (the signal circuits: survival/ITEMS/REDSTONE/<pkg>), tutorial/<pkg>.
package_folders() {
  case "$1" in
    survival)
      [ -d survival ] || return 0
      find survival -mindepth 2 -maxdepth 2 -type d ! -name testing ! -path survival/testing \
        ! -path survival/ITEMS/REDSTONE
      [ -d survival/ITEMS/REDSTONE ] && find survival/ITEMS/REDSTONE -mindepth 1 -maxdepth 1 -type d
      ;;
    tutorial)
      [ -d tutorial ] || return 0
      find tutorial -mindepth 1 -maxdepth 1 -type d ! -name testing
      ;;
  esac | LC_ALL=C sort
}

# One list line: "- `name` (`header`): sentence".
entry() {
  local name="$1" header="$2" sentence
  if [ ! -f "$header" ]; then
    problem "$3 has no interface header $header"
    return 0
  fi
  sentence="$(opening_sentence "$header")"
  if [ -z "$sentence" ]; then
    problem "$header opens with no comment saying what it holds"
    return 0
  fi
  printf -- '- `%s` (`%s`): %s\n' "$name" "$header" "$sentence"
}

engine_part() {
  [ -f engine/CMakeLists.txt ] || return 0
  echo "The engine's layers, lowest first (the \`engine_layer()\` lines of"
  echo "\`engine/CMakeLists.txt\`); a layer's files include only its own layer and those it uses:"
  echo
  awk '
    /^[[:space:]]*#/ {
      line = $0
      sub(/^[[:space:]]*#[[:space:]]?/, "", line)
      comment = (comment == "") ? line : comment " " line
      next
    }
    /^[[:space:]]*engine_layer\(/ {
      spec = $0
      sub(/^[[:space:]]*engine_layer\(/, "", spec)
      sub(/\).*$/, "", spec)
      n = split(spec, f, " ")
      uses = ""
      for (i = 2; i <= n; ++i) uses = uses (i > 2 ? ", " : "") f[i]
      if (comment == "") print "PROBLEM engine/CMakeLists.txt: the layer " f[1] " has no comment line above its engine_layer() line"
      else print "- `engine/" f[1] "`" (uses == "" ? "" : " (uses " uses ")") ": " comment
    }
    { comment = "" }' engine/CMakeLists.txt
  echo
}

game_part() {
  local game="$1" title="$2" rows name folder pkg base fields unbuilt=""
  rows="$(load_rows "$game")"
  [ -n "$rows" ] || return 0
  echo "$title in load order (the \`kPackages\` rows of \`$game/game.cpp\`), each with"
  echo "the opening sentence of its interface header:"
  echo
  declare -A rowed=()
  while read -r name folder; do
    [ -n "$name" ] || continue
    rowed["$game/$folder"]=1
    entry "$name" "$(interface_header_of "$game/$folder")" "the package $name ($game/$folder)"
  done <<<"$rows"
  while IFS= read -r pkg; do
    [ -n "$pkg" ] || continue
    [ -z "${rowed[$pkg]:-}" ] || continue
    base="$(basename "$pkg")"
    fields="$pkg/${base}_fields.h"
    [ -f "$fields" ] || continue
    unbuilt+="$(entry "$base" "$fields" "$pkg")"$'\n'
  done < <(package_folders "$game")
  echo
  if [ -n "$unbuilt" ]; then
    echo "Packages that other packages name before they are built (so far only a field header):"
    echo
    printf '%s' "$unbuilt"
    echo
  fi
}

map="$(
  engine_part
  game_part survival "The survival game's packages"
  game_part tutorial "The tutorial game's packages"
)"
problems="$(grep '^PROBLEM ' <<<"$map" | sed 's/^PROBLEM /tree_map: /' || true)"
if [ -n "$problems" ]; then
  printf '%s\n' "$problems" >&2
  exit 1
fi

if [ "$mode" = print ]; then
  printf '%s\n' "$map"
  exit 0
fi

readme=README.md
if [ ! -f "$readme" ] || ! grep -qxF "$begin_marker" "$readme" ||
   ! grep -qxF "$end_marker" "$readme"; then
  echo "tree_map: $root/$readme has no map markers; put these two lines where the map goes:" >&2
  printf '%s\n%s\n' "$begin_marker" "$end_marker" >&2
  exit 1
fi

# README.md with the part between the markers replaced by the map.
with_map() {
  awk -v begin="$begin_marker" -v end="$end_marker" -v map="$1" '
    $0 == begin { print; print ""; print map; print ""; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$readme"
}

if [ "$mode" = write ]; then
  tmp="$(mktemp "$readme.XXXXXX")"
  with_map "$map" >"$tmp"
  mv "$tmp" "$readme"
  exit 0
fi

if ! diff -u --label "README.md (its map)" --label "the tree" "$readme" <(with_map "$map"); then
  echo "tree_map: README.md's map of the tree no longer matches the tree; run scripts/tree_map.sh --write"
  exit 1
fi
echo "tree_map: README.md's map matches the tree"
