#!/usr/bin/env bash
# Checks the include rules of the source tree and prints one line per include that breaks
# one ("file: includes X: reason"); exits 1 when there is any.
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
# 4. In a game, a package is a folder <game>/<GROUP>/<pkg>/ (the signal circuits:
#    <game>/ITEMS/REDSTONE/<pkg>/). Of another package Q a file
#    includes only Q's public header <GROUP>/<Q>/<Q>.h, its field header
#    <GROUP>/<Q>/<Q>_fields.h, and (from tests only) Q's test support. A package whose
#    interface object is named apart from its folder (the table below) has that object's
#    header as its public header instead. Files directly under
#    the game's folder are public to all of the game.
# Known violations that are being removed are listed, one "file include" pair a line, in
# scripts/include_check_allow.txt of the tree; they are not reported.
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

allow_file="scripts/include_check_allow.txt"
allow_text=""
if [ -f "$allow_file" ]; then allow_text="$(grep -v '^[[:space:]]*\(#\|$\)' "$allow_file" || true)"; fi

dirs=()
for d in engine survival tutorial app bench; do
  if [ -d "$d" ]; then dirs+=("$d"); fi
done
if [ ${#dirs[@]} -eq 0 ]; then
  echo "check_includes: no sources under $root" >&2
  exit 2
fi

# The engine's libraries must use the layers of the table: engine_layer(<L> <deps...>)
# lines of engine/CMakeLists.txt.
cmake_layers=""
if [ -f engine/CMakeLists.txt ]; then
  cmake_layers="$(sed -n 's/^[[:space:]]*engine_layer(\([^)]*\)).*/\1/p' engine/CMakeLists.txt)"
fi

violations="$(
  {
    grep -rHn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
      "${dirs[@]}" || true
  } | LC_ALL=C awk -v layers="$layers" -v allow="$allow_text" -v cmake="$cmake_layers" -v named="$interface_headers" '
    function base(p,   n, a) { n = split(p, a, "/"); return a[n] }
    function is_support(p,   b) {
      b = base(p)
      return p ~ /(^|\/)testing\// || b ~ /_test_support\.h$/ || b ~ /_test_world\.h$/ ||
             b ~ /_testing\.h$/
    }
    function is_test(p,   b) {
      b = base(p)
      return b ~ /_test\.cpp$/ || b ~ /_fuzz\.cpp$/ || p ~ /^bench\// || is_support(p)
    }
    # "<game>/<GROUP>/<pkg>" of a file in a package, else "".
    function package_of(p,   n, a) {
      if (p !~ /^(survival|tutorial)\//) return ""
      n = split(p, a, "/")
      if (n < 4 || a[2] == "testing") return ""
      # The signal circuits are a group inside the item group: ITEMS/REDSTONE/<pkg>.
      if (a[2] == "ITEMS" && a[3] == "REDSTONE") return n < 5 ? "" : a[1] "/" a[2] "/" a[3] "/" a[4]
      return a[1] "/" a[2] "/" a[3]
    }
    function top(p,   a) { split(p, a, "/"); return a[1] }
    function layer_of(p,   n, a) {
      n = split(p, a, "/")
      return (a[1] == "engine" && n >= 3) ? a[2] : ""
    }
    function report(file, inc, reason) {
      if ((file " " inc) in allowed) return
      print file ": includes " inc ": " reason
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
      n = split(allow, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], f, " ")
        if (m >= 2) allowed[f[1] " " f[2]] = 1
      }
      n = split(named, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], f, " ")
        if (m >= 2) interface_header[f[1]] = f[2]
      }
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
          print "engine/CMakeLists.txt: includes " f[1] ": a library that is not a layer of scripts/check_includes.sh"
        else if (got != want)
          print "engine/CMakeLists.txt: includes " f[1] ": links \"" got "\", the layer uses \"" want "\""
        cmake_seen[f[1]] = 1
      }
      if (n > 0 && cmake != "")
        for (name in known)
          if (!(name in cmake_seen))
            print "engine/CMakeLists.txt: includes " name ": the layer has no engine_layer() library"
    }
    {
      # grep -Hn: file:line:text
      file = $0
      sub(/:.*/, "", file)
      text = $0
      sub(/^[^:]*:[0-9]+:/, "", text)
      if (!match(text, /"[^"]*"/)) next
      inc = substr(text, RSTART + 1, RLENGTH - 2)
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

      # 4. Package boundaries.
      fp = package_of(file)
      ip = package_of(inc)
      if (ip != "" && ip != fp) {
        q = base(ip)
        public = (q in interface_header) ? interface_header[q] : q ".h"
        if (inc != ip "/" public && inc != ip "/" q "_fields.h" && !(test && is_support(inc)))
          report(file, inc, "not the public header of the package " q)
      }
    }
  '
)"

if [ -n "$violations" ]; then
  printf '%s\n' "$violations"
  exit 1
fi
exit 0
