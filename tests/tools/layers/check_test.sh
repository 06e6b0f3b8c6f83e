#!/usr/bin/env bash
# Feeds check-layers small trees with their layers.json and checks its verdict, each rule with
# a planted violation that must fail beside trees that pass; the last rows have the record
# written by a small project declared with cmake/RavelinAreas.cmake.
# Usage: check_test.sh <scripts folder> <work folder> <cmake> <cmake/RavelinAreas.cmake>
set -uo pipefail
scripts=$1
work=$2
cmake=$3
areas_module=$4
rm -rf "$work" && mkdir -p "$work"

# Every tree has a kernel (models/), an area "a" on it, and areas "b" and "c" on "a".
links_base='
    {"name": "kernel", "folders": ["models"], "links": []},
    {"name": "a", "folders": ["models/a", "providers/a"], "links": ["kernel"]},
    {"name": "b", "folders": ["models/b"], "links": ["a"]},
    {"name": "c", "folders": ["models/c"], "links": ["a"]}'

# tree <name> [<extra targets JSON>]: a tree whose files are then added with put.
tree() {
  local root="$work/$1"
  mkdir -p "$root/build" "$root/src/models/a" "$root/src/providers/a" "$root/src/models/b" "$root/src/models/c" "$root/generated"
  printf '{"source_dir": "%s", "include_dirs": ["%s", "%s"], "targets": [%s%s\n]}\n' \
    "$root/src" "$root/src" "$root/generated" "$links_base" "${2:-}" >"$root/build/layers.json"
  put "$1" models/kernel.h '#pragma once'
  put "$1" models/a/a.h '#include "models/kernel.h"'
  put "$1" providers/a/a_provider.h '#include "models/a/a.h"'
  put "$1" models/b/b.h '#include "models/a/a.h"'
  put "$1" models/c/c.h '#include "models/a/a.h"'
}
# put <tree> <path under src/> <lines…>
put() {
  local file="$work/$1/src/$2"
  shift 2
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

failures=0
# case_ <tree> <expected exit> <texts the output must hold…>
case_() {
  local name=$1 expected=$2 output rc text missing=()
  shift 2
  output=$(cd "$work/$name" && "$scripts/check-layers" build 2>&1)
  rc=$?
  for text in "$@"; do
    [[ "$output" == *"$text"* ]] || missing+=("$text")
  done
  if [[ $rc -ne $expected || ${#missing[@]} -gt 0 ]]; then
    echo "FAIL $name: exit $rc (expected $expected), without: ${missing[*]}; output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# Includes that follow the links, through two levels and a chain inside one folder.
tree clean
put clean models/b/b.cpp '#include "models/b/b.h"' '#include "models/kernel.h"' '#include "models/b/chain.h"'
put clean models/b/chain.h '#pragma once' '#include "models/b/b_more.h"'
put clean models/b/b_more.h '#include "models/a/a.h"'
case_ clean 0 "8 files in 4 libraries follow the layers"

tree upward
put upward models/kernel.cpp '#include "models/kernel.h"' '#include "models/b/b.h"'
case_ upward 1 "src/models/kernel.cpp:2: includes models/b/b.h of b, which kernel does not link"

# The compiler looks in the including file's folder first.
tree relative-upward
put relative-upward models/kernel.cpp '#include "a/a.h"'
case_ relative-upward 1 "src/models/kernel.cpp:1: includes a/a.h of a, which kernel does not link"

tree sibling
put sibling models/c/c.cpp '#include "models/c/c.h"' '' '#include "models/b/b.h"'
case_ sibling 1 "src/models/c/c.cpp:3: includes models/b/b.h of b, which c does not link"

# Two folders of one library that include each other.
tree cycle
put cycle models/a/a.h '#include "providers/a/a_provider.h"'
case_ cycle 1 "include cycle: src/models/a/a.h:1 -> src/providers/a/a_provider.h:1 -> src/models/a/a.h"

# System and Qt headers in quotes, and a generated header, are no one's.
tree outside
put outside models/b/b.cpp '#include "vector"' '#include "QString"' '#include "build_info.h"' '#include "models/gone.h"'
printf '#pragma once\n' >"$work/outside/generated/build_info.h"
case_ outside 0 "follow the layers"

# A library's users do not reach what it links privately.
tree private-link ',
    {"name": "d", "folders": ["models/d"], "links": ["b", "c"], "public_links": ["b"]},
    {"name": "e", "folders": ["models/e"], "links": ["d"]}'
put private-link models/d/d.h '#include "models/c/c.h"'
put private-link models/e/e.cpp '#include "models/d/d.h"' '#include "models/b/b.h"' '#include "models/c/c.h"'
case_ private-link 1 "src/models/e/e.cpp:3: includes models/c/c.h of c, which e does not link"

tree unowned-folder
put unowned-folder models/a/extra/extra.h '#pragma once'
case_ unowned-folder 1 "src/models/a/extra: holds sources but belongs to no library"

# A record that does not match the tree stops the check.
tree folder-of-two ',
    {"name": "d", "folders": ["models/b"], "links": ["a"]}'
case_ folder-of-two 2 "the folder models/b belongs to both b and d"

mkdir -p "$work/unconfigured/build"
case_ unconfigured 2 "layers.json: configure the build first"

# A tree takes its sub-folders in, the innermost declared folder winning; one tree inside
# another library's stops the check.
tree trees ',
    {"name": "d", "folders": ["models/d/own"], "trees": ["models/d"], "links": ["a"]}'
put trees models/d/feature/deeper/d.h '#include "models/a/a.h"'
put trees models/d/own/own.h '#include "models/d/feature/deeper/d.h"'
case_ trees 0 "7 files in 5 libraries follow the layers"
tree tree-in-tree ',
    {"name": "d", "trees": ["models/d"], "folders": [], "links": ["a"]},
    {"name": "e", "trees": ["models/d/e"], "folders": [], "links": ["d"]}'
mkdir -p "$work/tree-in-tree/src/models/d/e"
case_ tree-in-tree 2 "e's folder models/d/e lies inside d's models/d"

# Each kind includes nothing of the kinds above it, in an area as in the kernel.
tree kinds ',
    {"name": "k", "folders": ["models/k", "utils/k", "repositories/k", "services/k", "providers/k", "screens/k"], "links": ["kernel"]}'
put kinds providers/k/p.h '#include "models/k/m.h"' '#include "services/k/s.h"' '#include "repositories/k/r.h"'
put kinds services/k/s.h '#include "repositories/k/r.h"' '#include "utils/k/u.h"'
put kinds repositories/k/r.h '#include "models/k/m.h"' '#include "utils/k/u.h"'
put kinds utils/k/u.h '#include "models/k/m.h"'
put kinds models/k/m.h '#pragma once'
put kinds screens/k/w.h '#include "providers/k/p.h"'
case_ kinds 0 "follow the layers"
for planted in "models/k/m.cpp:repositories/k/r.h" "models/k/m.cpp:providers/k/p.h" "utils/k/u.cpp:services/k/s.h" \
    "utils/k/u.cpp:screens/k/w.h" "repositories/k/r.cpp:providers/k/p.h" "services/k/s.cpp:screens/k/w.h"; do
  file=${planted%%:*} header=${planted#*:}
  name="kinds-${file//\//-}-${header%%/*}"
  tree "$name" ',
    {"name": "k", "folders": ["models/k", "utils/k", "repositories/k", "services/k", "providers/k", "screens/k"], "links": ["kernel"]}'
  mkdir -p "$work/$name/src/utils/k" "$work/$name/src/repositories/k" "$work/$name/src/services/k" \
    "$work/$name/src/providers/k" "$work/$name/src/screens/k"
  put "$name" models/k/m.h '#pragma once'
  put "$name" "$header" '#pragma once'
  put "$name" "$file" '#include "'"$header"'"'
  case_ "$name" 1 "src/$file:1: includes $header: ${file%%/*}/ includes nothing from ${header%%/*}/"
done

# An area includes only the areas it depends on directly, though their public links reach
# further; screens standing above every area reach the areas they show.
areas_base='],
  "areas": [{"name": "a", "depends": []}, {"name": "b", "depends": ["a"]}, {"name": "d", "depends": ["b"]},
            {"name": "s", "depends": ["a"], "screens_depends": ["d"]}'
areas_targets=',
    {"name": "a", "area": "a", "folders": ["models/a", "providers/a"], "links": ["kernel"]},
    {"name": "b", "area": "b", "folders": ["models/b"], "links": ["a"]},
    {"name": "d", "area": "d", "folders": ["models/d"], "links": ["b"]},
    {"name": "s_screens", "area": "s", "folders": ["screens/s"], "links": ["a", "d"]}'
areas_tree() {
  tree "$1"
  printf '{"source_dir": "%s", "include_dirs": ["%s"], "targets": [%s%s\n]}\n' \
    "$work/$1/src" "$work/$1/src" '{"name": "kernel", "folders": ["models"], "links": []}' \
    "$areas_targets$areas_base" >"$work/$1/build/layers.json"
  rm -rf "$work/$1/src/models/c"
  put "$1" models/d/d.h '#include "models/b/b.h"'
  put "$1" screens/s/s.h '#include "models/d/d.h"' '#include "models/a/a.h"'
}
areas_tree area-clean
case_ area-clean 0 "follow the layers"
areas_tree area-undeclared
put area-undeclared models/d/d.cpp '#include "models/d/d.h"' '#include "models/a/a.h"'
case_ area-undeclared 1 "src/models/d/d.cpp:2: includes models/a/a.h of the area a, which the area d does not depend on"

# A private header stays inside its area.
areas_tree private-header
put private-header models/a/a_p.h '#include "models/a/a.h"'
put private-header providers/a/a_provider.cpp '#include "models/a/a_p.h"'
put private-header models/b/b.cpp '#include "models/a/a_p.h"'
case_ private-header 1 "src/models/b/b.cpp:1: includes models/a/a_p.h, private to a"
output=$(cd "$work/private-header" && "$scripts/check-layers" build 2>&1)
[[ "$output" != *"a_provider.cpp"* ]] || { echo "FAIL private-header: its own area's include refused: $output"; failures=$((failures + 1)); }

# Units (a .cpp with its .h) that include each other loop, within one folder too; a private
# header of one implementation is part of it.
tree unit-loop
put unit-loop models/b/x.h '#pragma once'
put unit-loop models/b/x.cpp '#include "models/b/x.h"' '#include "models/b/y.h"'
put unit-loop models/b/y.h '#pragma once'
put unit-loop models/b/y.cpp '#include "models/b/y.h"' '#include "models/b/x.h"'
case_ unit-loop 1 "loop of 2 units: src/models/b/x.cpp:2 -> src/models/b/y.cpp:2 -> src/models/b/x.cpp"
tree header-loop
put header-loop models/b/loop.h '#pragma once' '#include "models/b/b_more.h"'
put header-loop models/b/b_more.h '#include "models/b/loop.h"'
case_ header-loop 1 "loop of 2 units: src/models/b/b_more.h:1 -> src/models/b/loop.h:2 -> src/models/b/b_more.h"
tree unit-private
put unit-private models/b/x.h '#pragma once'
put unit-private models/b/x.cpp '#include "models/b/x.h"' '#include "models/b/x_reader_p.h"'
put unit-private models/b/x_reader_p.h '#include "models/b/x.h"'
case_ unit-private 0 "follow the layers"

# declared <name>: a project of two areas and one between them without screens, whose
# lowest screens stand above every area and show the highest area's screens; configure
# <name> writes its record.
declared() {
  local root="$work/$1"
  mkdir -p "$root/src/screens/mid"
  echo "no sources" >"$root/src/screens/mid/README"
  put "$1" models/kernel.h '#pragma once'
  put "$1" models/kernel.cpp '#include "models/kernel.h"'
  put "$1" widgets/widget.h '#include "models/kernel.h"'
  put "$1" widgets/widget.cpp '#include "widgets/widget.h"'
  put "$1" models/low/low.h '#include "models/kernel.h"'
  put "$1" models/low/low.cpp '#include "models/low/low.h"'
  put "$1" screens/low/low_screen.h '#include "widgets/widget.h"'
  put "$1" screens/low/low_screen.cpp '#include "screens/low/low_screen.h"' '#include "screens/top/top_screen.h"'
  # The area between has headers alone.
  put "$1" models/mid/mid.h '#include "models/low/low.h"'
  put "$1" models/top/top.h '#include "models/mid/mid.h"'
  put "$1" models/top/top.cpp '#include "models/top/top.h"'
  put "$1" screens/top/top_screen.h '#include "widgets/widget.h"' '#include "models/mid/mid.h"'
  put "$1" screens/top/top_screen.cpp '#include "screens/top/top_screen.h"' '#include "models/top/top.h"'
  cat >"$root/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(declared LANGUAGES CXX)
# A project without Qt: nothing to precompile.
set(RAVELIN_PRECOMPILE OFF)
include("$areas_module")
ravelin_layer(ravelin_kernel FOLDERS models)
target_include_directories(ravelin_kernel PUBLIC "\${CMAKE_CURRENT_SOURCE_DIR}")
ravelin_layer(ravelin_kernel_ui FOLDERS widgets LINKS ravelin_kernel)
ravelin_area(NAME low SCREENS low SCREENS_DEPENDS top)
ravelin_area(NAME mid DEPENDS low SCREENS mid)
ravelin_area(NAME top DEPENDS mid SCREENS top)
ravelin_write_layers()
CMAKE
}
configure() {
  local root="$work/$1"
  "$cmake" -S "$root/src" -B "$root/build" >"$root/configure.log" 2>&1 \
    || { echo "FAIL $1: the project does not configure:"; cat "$root/configure.log"; failures=$((failures + 1)); }
}

declared declared-clean
configure declared-clean
case_ declared-clean 0 "13 files in 7 libraries follow the layers"

# The logic has no user interface, the low screens' users do not reach the top logic through
# them, and the screens above the low area do not reach its screens, which stand above them.
declared declared-upward
put declared-upward models/low/low.cpp '#include "widgets/widget.h"'
put declared-upward screens/mid/mid_screen.cpp '#include "models/top/top.h"'
put declared-upward screens/top/top_screen.cpp '#include "screens/top/top_screen.h"' '#include "screens/low/low_screen.h"'
configure declared-upward
case_ declared-upward 1 \
  "src/models/low/low.cpp:1: includes widgets/widget.h of ravelin_kernel_ui, which ravelin_low does not link" \
  "src/screens/mid/mid_screen.cpp:1: includes models/top/top.h of ravelin_top, which ravelin_mid_screens does not link" \
  "src/screens/top/top_screen.cpp:2: includes screens/low/low_screen.h of ravelin_low_screens, which ravelin_top_screens does not link"

# The top area reaches the low one through the area between's public links, and uses it
# without depending on it.
declared declared-undeclared
put declared-undeclared models/top/top.cpp '#include "models/top/top.h"' '#include "models/low/low.h"'
configure declared-undeclared
case_ declared-undeclared 1 \
  "src/models/top/top.cpp:2: includes models/low/low.h of the area low, which the area top does not depend on"

[[ $failures -eq 0 ]]
