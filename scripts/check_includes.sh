#!/usr/bin/env bash
# Checks the include rules of the source tree and prints one line per include that breaks
# one ("file: includes X: reason"), then a count line; exits 1 when there is any.
#
#   scripts/check_includes.sh [TREE]     (default: the repository this script lies in)
#
# The rules:
# 1. A file of engine/<L>/ includes only engine/<M>/ headers where M is L or a layer that
#    L uses (the table below; engine/CMakeLists.txt must build the same libraries). Tests
#    and test support run on the engine's fixtures (engine/testing/), which use every
#    layer, so they may include any of them.
# 2. engine/ includes nothing of survival/, tutorial/ or app/; survival/ and tutorial/
#    include nothing of each other nor of app/.
# 3. Test support (a header in a testing/ folder, or one named *_test_support.h,
#    *_test_world.h or *_testing.h) is included by tests only (*_test.cpp, *_fuzz.cpp,
#    files under bench/, and test support itself).
# 4. Game code (survival/, tutorial/) includes of the engine only its surface for games:
#    the headers whose opening comment says "Part of the engine's surface for games", and
#    (from tests) the engine's test support.
# 5. In a game, a package is a folder: survival/<GROUP>/<pkg>/ (the signal circuits:
#    survival/ITEMS/REDSTONE/<pkg>/) or tutorial/<pkg>/. Its public headers are its
#    interface header <pkg>.h (for a package whose interface object is named apart from
#    its folder, the table below: that object's header) and its field header
#    <pkg>_fields.h. Of another package a file includes only these, and (from tests only)
#    its test support. Files directly under the game's folder are public to all of the game.
# 6. A field header holds a package's typed custom fields, names and plain value types; it
#    includes only engine/core headers, and any package may include it, also one of a
#    package that is not built yet (a folder that holds only its field header).
# 7. The packages of a game load in the order of the rows of its load table (`kPackages`
#    in survival/game.cpp, tutorial/game.cpp). A package includes the interface header only
#    of a package that loads before it (tests, which run on the whole game, may include any
#    package's interface header). So a package folder that holds more than its field header
#    has a row, and no two packages include each other's interface headers, directly or
#    through others (a package cycle).
# 8. An include of a file of the tree is written in quotes, from the tree's root: not in
#    angle brackets, not relative to the including file.
# There is no list of exceptions: an earlier package that must reach a later one offers a
# registration or a hook list, and the later one adds itself.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
if [ ! -d "$root" ]; then
  echo "check_includes: no such folder: $root" >&2
  exit 2
fi
cd "$root"

# The engine's layers, lowest first: each with the layers its files may include.
layers='
core:
forms: core
map: core
server: core map
objects: core map server
world: core map server objects
mapgen: core map server world
players: core forms map server objects world mapgen
host: core forms map server objects world mapgen players
testing: core forms map server objects world mapgen players host
'

# Packages whose interface object has a name of its own: the package folder and the header
# of that object.
interface_headers='
pellusk zq.h
'

# The words of an engine header's opening comment that put it on the surface for games.
surface_mark="Part of the engine's surface for games"

dirs=()
for d in engine survival tutorial app bench; do
  if [ -d "$d" ]; then dirs+=("$d"); fi
done
if [ ${#dirs[@]} -eq 0 ]; then
  echo "check_includes: no sources under $root" >&2
  exit 2
fi

# Every source file of the tree, to tell includes of the tree from system headers.
tree_files="$(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)"

# The engine's libraries must use the layers of the table: engine_layer(<L> <deps...>)
# lines of engine/CMakeLists.txt.
cmake_layers=""
if [ -f engine/CMakeLists.txt ]; then
  cmake_layers="$(sed -n 's/^[[:space:]]*engine_layer(\([^)]*\)).*/\1/p' engine/CMakeLists.txt)"
fi

# The load tables: "<game>/<folder> <position>" per row, in load order.
load_rows() {
  local game="$1" file="$1/game.cpp"
  [ -f "$file" ] || return 0
  # The rows of the kPackages table, joined to one line, then one {"name", "folder", ...}
  # row a line.
  sed -n '/kPackages\[\][^=]*=[[:space:]]*{/,/^[[:space:]]*};/p' "$file" | tr '\n' ' ' |
    grep -oE '\{[[:space:]]*"[^"]*"[[:space:]]*,[[:space:]]*"[^"]*"' |
    sed -E 's/^\{[[:space:]]*"[^"]*"[[:space:]]*,[[:space:]]*"([^"]*)"$/\1/' |
    awk -v game="$game" '{ print game "/" $0, NR }'
}
load_table="$(load_rows survival; load_rows tutorial)"

# The engine headers on the surface for games: the opening comment (the first lines that
# are comments) carries the mark.
surface=""
if [ -d engine ]; then
  surface="$(find engine -type f -name '*.h' | LC_ALL=C sort | while IFS= read -r h; do
    if awk -v mark="$surface_mark" '
         !/^[[:space:]]*\/\// { exit }
         index($0, mark) { found = 1; exit }
         END { exit found ? 0 : 1 }' "$h"; then
      printf '%s\n' "$h"
    fi
  done)"
fi

output="$(
  {
    grep -rHn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
      "${dirs[@]}" || true
  } | LC_ALL=C awk -v layers="$layers" -v cmake="$cmake_layers" \
        -v named="$interface_headers" -v files="$tree_files" -v table="$load_table" \
        -v surface="$surface" -v mark="$surface_mark" '
    function base(p,   n, a) { n = split(p, a, "/"); return a[n] }
    function dir(p) { return (p ~ /\//) ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "" }
    # A path with "." and ".." segments resolved; "" when it climbs out of the tree.
    function normal(p,   n, a, i, out, k, parts) {
      n = split(p, a, "/")
      k = 0
      for (i = 1; i <= n; ++i) {
        if (a[i] == "" || a[i] == ".") continue
        if (a[i] == "..") { if (k == 0) return ""; --k; continue }
        parts[++k] = a[i]
      }
      out = ""
      for (i = 1; i <= k; ++i) out = out (i > 1 ? "/" : "") parts[i]
      return out
    }
    function is_support(p,   b) {
      b = base(p)
      return p ~ /(^|\/)testing\// || b ~ /_test_support\.h$/ || b ~ /_test_world\.h$/ ||
             b ~ /_testing\.h$/
    }
    function is_test(p,   b) {
      b = base(p)
      return b ~ /_test\.cpp$/ || b ~ /_fuzz\.cpp$/ || p ~ /^bench\// || is_support(p)
    }
    # The package folder of a file ("survival/<GROUP>/<pkg>", "tutorial/<pkg>"), else "".
    function package_of(p,   n, a) {
      n = split(p, a, "/")
      if (a[1] == "tutorial") return (n < 3 || a[2] == "testing") ? "" : a[1] "/" a[2]
      if (a[1] != "survival" || n < 4 || a[2] == "testing") return ""
      # The signal circuits are a group inside the item group: ITEMS/REDSTONE/<pkg>.
      if (a[2] == "ITEMS" && a[3] == "REDSTONE") return n < 5 ? "" : a[1] "/" a[2] "/" a[3] "/" a[4]
      return a[1] "/" a[2] "/" a[3]
    }
    function interface_of(pk,   q) {
      q = base(pk)
      return pk "/" ((q in interface_header) ? interface_header[q] : q ".h")
    }
    function fields_of(pk) { return pk "/" base(pk) "_fields.h" }
    function top(p,   a) { split(p, a, "/"); return a[1] }
    function layer_of(p,   n, a) {
      n = split(p, a, "/")
      return (a[1] == "engine" && n >= 3) ? a[2] : ""
    }
    function report(file, inc, reason, kind) {
      print file ": " (inc == "" ? "" : "includes " inc ": ") reason
      if (kind == "forward") ++forward_count
      else ++other_count
    }
    # Tarjan: the strongly connected components of the package graph.
    function connect(v,   i, w, n, members, path) {
      index_of[v] = low[v] = ++counter
      stack[++depth] = v
      on_stack[v] = 1
      for (i = 1; i <= out_count[v]; ++i) {
        w = out_edge[v, i]
        if (!(w in index_of)) {
          connect(w)
          if (low[w] < low[v]) low[v] = low[w]
        } else if (on_stack[w] && index_of[w] < low[v]) {
          low[v] = index_of[w]
        }
      }
      if (low[v] != index_of[v]) return
      n = 0
      do {
        w = stack[depth--]
        on_stack[w] = 0
        component[w] = v
        ++n
      } while (w != v)
      if (n > 1) cycle_roots[v] = 1
    }
    # One cycle through v inside its component, as "a -> b -> ... -> a".
    function cycle_from(v,   at, seen_here, i, w, text, found) {
      text = base(v)
      at = v
      delete seen_here
      seen_here[v] = 1
      while (1) {
        found = ""
        for (i = 1; i <= out_count[at]; ++i) {
          w = out_edge[at, i]
          if (component[w] != component[v]) continue
          if (w == v) return text " -> " base(v)
          if (!(w in seen_here) && found == "") found = w
        }
        if (found == "") return text
        seen_here[found] = 1
        text = text " -> " base(found)
        at = found
      }
    }
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (rows[i] !~ /:/) continue
        split(rows[i], kv, ":")
        name = kv[1]
        known[name] = 1
        deps[name] = kv[2]
        m = split(kv[2], ds, " ")
        for (j = 1; j <= m; ++j) uses[name, ds[j]] = 1
      }
      n = split(named, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], f, " ")
        if (m >= 2) interface_header[f[1]] = f[2]
      }
      n = split(files, rows, "\n")
      for (i = 1; i <= n; ++i) if (rows[i] != "") in_tree[rows[i]] = 1
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], f, " ")
        if (m >= 2) load_index[f[1]] = f[2] + 0
      }
      n = split(surface, rows, "\n")
      for (i = 1; i <= n; ++i) if (rows[i] != "") on_surface[rows[i]] = 1
      # The build must declare the same layers.
      n = split(cmake, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], f, " ")
        if (m < 1) continue
        got = ""
        for (j = 2; j <= m; ++j) got = got " " f[j]
        want = deps[f[1]]
        gsub(/^ +| +$/, "", got)
        gsub(/^ +| +$/, "", want)
        if (!(f[1] in known))
          report("engine/CMakeLists.txt", f[1], "a library that is not a layer of scripts/check_includes.sh")
        else if (got != want)
          report("engine/CMakeLists.txt", f[1], "links \"" got "\", the layer uses \"" want "\"")
        cmake_seen[f[1]] = 1
      }
      if (n > 0 && cmake != "")
        for (name in known)
          if (!(name in cmake_seen))
            report("engine/CMakeLists.txt", name, "the layer has no engine_layer() library")
    }
    {
      # grep -Hn: file:line:text
      file = $0
      sub(/:.*/, "", file)
      text = $0
      sub(/^[^:]*:[0-9]+:/, "", text)
      if (match(text, /"[^"]*"/)) { quoted = 1; inc = substr(text, RSTART + 1, RLENGTH - 2) }
      else if (match(text, /<[^>]*>/)) { quoted = 0; inc = substr(text, RSTART + 1, RLENGTH - 2) }
      else next
      seen_file[file] = 1

      # 8. How the include is written; the rules below see the file it names.
      written = inc
      if (quoted) {
        if (!(inc in in_tree) || inc ~ /(^|\/)\.\.?\//) {
          rel = normal((dir(file) == "" ? "" : dir(file) "/") inc)
          if (rel == "" || !(rel in in_tree)) rel = normal(inc)
          if (rel != "" && (rel in in_tree)) {
            report(file, written, "written relative to the file; an include of the tree is written from the tree'"'"'s root, as \"" rel "\"")
            inc = rel
          }
        }
      } else {
        rel = normal(inc)
        if (rel == "" || !(rel in in_tree)) next  # a system or library header
        report(file, written, "written in angle brackets; an include of the tree is written in quotes, as \"" rel "\"")
        inc = rel
      }

      ft = top(file)
      it = top(inc)
      test = is_test(file)

      # 1. Layers.
      fl = layer_of(file)
      il = layer_of(inc)
      if (fl != "" && il != "" && fl != il) {
        if (!(fl in known)) report(file, inc, "engine/" fl " is not a layer")
        else if (!(il in known)) report(file, inc, "engine/" il " is not a layer")
        else if (!((fl, il) in uses) && !test)
          report(file, inc, "the layer " fl " does not use " il)
      }

      # 2. Engine, games and app.
      if (ft == "engine" && (it == "survival" || it == "tutorial" || it == "app"))
        report(file, inc, "the engine includes no game or app code")
      else if ((ft == "survival" || ft == "tutorial") && it != ft &&
               (it == "survival" || it == "tutorial" || it == "app"))
        report(file, inc, "a game includes nothing of " it)

      # 3. Test support from tests only.
      if (!test && ft ~ /^(engine|survival|tutorial|app)$/ && is_support(inc))
        report(file, inc, "test support is included by tests only")

      # 4. The engine surface of games.
      if ((ft == "survival" || ft == "tutorial") && it == "engine" && !is_support(inc) &&
          (inc in in_tree) && !(inc in on_surface))
        report(file, inc, "not part of the engine'"'"'s surface for games (its opening comment says \"" mark "\")")

      fp = package_of(file)
      ip = package_of(inc)

      # 6. What a field header includes.
      if (fp != "" && file == fields_of(fp) && inc !~ /^engine\/core\//)
        report(file, inc, "a field header includes only engine/core headers")

      # 5 and 7. Package boundaries and the load order.
      if (ip == "" || ip == fp) next
      q = base(ip)
      if (inc == fields_of(ip)) next
      if (inc != interface_of(ip)) {
        if (!(test && is_support(inc))) report(file, inc, "not the public header of the package " q)
        next
      }
      if (!(ip in load_index)) {
        report(file, inc, "the package " q " has no row in the load table of " top(ip) "/game.cpp; only its field header may be included")
        next
      }
      if (test || fp == "" || top(fp) != top(ip)) next
      if (!(fp in load_index)) {
        report(file, inc, "the package " base(fp) " has no row in the load table of " top(fp) "/game.cpp")
        next
      }
      if (!((fp, ip) in edge)) {
        edge[fp, ip] = 1
        out_edge[fp, ++out_count[fp]] = ip
        nodes[fp] = 1
        nodes[ip] = 1
      }
      if (load_index[ip] > load_index[fp])
        report(file, inc, "the package " q " loads after " base(fp), "forward")
    }
    END {
      # 7. A package folder with more than its field header has a load row.
      n = split(files, rows, "\n")
      for (i = 1; i <= n; ++i) {
        p = rows[i]
        pk = package_of(p)
        if (pk == "" || (pk in load_index) || p == fields_of(pk) || (pk in unrowed)) continue
        unrowed[pk] = 1
        report(p, "", "the package " base(pk) " has no row in the load table of " top(pk) "/game.cpp; until it has one its folder holds only " base(fields_of(pk)))
      }
      # 7. Package cycles, one line per group of packages that reach each other.
      for (v in nodes) if (!(v in index_of)) connect(v)
      cycles = 0
      for (v in cycle_roots) {
        # Name the cycle from the member that loads first.
        first = ""
        for (w in component)
          if (component[w] == v && (first == "" || load_index[w] < load_index[first])) first = w
        print first ": package cycle: " cycle_from(first)
        ++cycles
      }
      printf "check_includes: %d forward includes, %d package cycles, %d other violations\n",
        forward_count, cycles, other_count
    }
  '
)"

printf '%s\n' "$output"
case "$(tail -n 1 <<<"$output")" in
  *": 0 forward includes, 0 package cycles, 0 other violations") exit 0 ;;
  *) exit 1 ;;
esac
