#!/usr/bin/env bash
# Builds the registry of a scratch project declared with cmake/RavelinAreas.cmake and runs
# it: each area's entry is found by its name (in its screens or else its logic folders, in
# any sub-folder), the registry calls them lowest first, and its logic half only the logic.
# Then a new area is its stanza alone and a file in a new sub-folder of an area needs no
# edit: the build picks both up.
# Usage: registry_test.sh <work folder> <cmake> <cmake/RavelinAreas.cmake> <src/registry/application_areas.h>
set -uo pipefail
work=$1
cmake=$2
areas_module=$3
registry_header=$4
rm -rf "$work" && mkdir -p "$work"
src="$work/src"

put() {
  local file="$src/$1"
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
# entry <path of the header without .h> <function> <what it records>
entry() {
  put "$1.h" '#pragma once' 'namespace ravelin {' 'class AreaRegistry;' "void $2(AreaRegistry& registry);" '}'
  put "$1.cpp" "#include \"$1.h\"" '#include "providers/area_registry.h"' "${@:4}" \
    "void ravelin::$2(AreaRegistry& registry) { $3 }"
}

put providers/area_registry.h '#pragma once' '#include <string>' '#include <vector>' \
  'namespace ravelin {' 'struct AreaRegistry { std::vector<std::string> entries; };' '}'
put providers/kernel.cpp '#include "providers/area_registry.h"'
mkdir -p "$src/registry" && cp "$registry_header" "$src/registry/"
entry providers/low/low_area registerLowArea 'registry.entries.push_back("low");'
# Two words, the logic in a folder two deep, the entry in a feature folder of the screens.
put models/new_stock/deep/count.h '#pragma once' 'int countedBottles();'
put models/new_stock/deep/count.cpp '#include "models/new_stock/deep/count.h"' 'int countedBottles() { return 12; }'
entry providers/new_stock/new_stock_logic registerNewStockLogic \
  'registry.entries.push_back("new_stock logic " + std::to_string(countedBottles()));' \
  '#include "models/new_stock/deep/count.h"'
entry screens/counting/feature/new_stock_area registerNewStockArea \
  'registerNewStockLogic(registry); registry.entries.push_back("new_stock screens");' \
  '#include "providers/new_stock/new_stock_logic.h"'
put app/main.cpp '#include "providers/area_registry.h"' '#include "registry/application_areas.h"' '#include <iostream>' \
  'int main() {' \
  '  const auto all = ravelin::applicationAreas();' '  const auto logic = ravelin::applicationLogic();' \
  '  for (const auto& e : all->entries) std::cout << "all: " << e << "\n";' \
  '  for (const auto& e : logic->entries) std::cout << "logic: " << e << "\n";' '}'
put areas.cmake \
  'ravelin_layer(ravelin_kernel FOLDERS providers)' \
  'target_include_directories(ravelin_kernel PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")' \
  'ravelin_layer(ravelin_kernel_ui FOLDERS widgets LINKS ravelin_kernel)' \
  'ravelin_area(NAME low)' \
  'ravelin_area(NAME new_stock DEPENDS low SCREENS counting)'
cat >"$src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(RAVELIN_PRECOMPILE OFF)
include("$areas_module")
include(areas.cmake)
ravelin_area_registry(ravelin_registry FOLDER registry)
add_executable(scratch app/main.cpp)
target_link_libraries(scratch PRIVATE ravelin_registry)
CMAKE
# The kernel's user interface, which the screens link.
put widgets/widget.cpp '#include "providers/area_registry.h"'

failures=0
# run <case> <lines the program must print, in order…>
run() {
  local name=$1 output expected
  shift
  if ! "$cmake" --build "$work/build" >"$work/$name.log" 2>&1; then
    echo "FAIL $name: the build failed:"; cat "$work/$name.log"; failures=$((failures + 1)); return
  fi
  output=$(timeout 60 "$work/build/scratch" | head -c 10000)
  expected=$(printf '%s\n' "$@")
  if [[ "$output" != "$expected" ]]; then
    echo "FAIL $name: the registry gave"; echo "$output"; echo "instead of"; echo "$expected"
    failures=$((failures + 1))
  fi
}

if ! "$cmake" -S "$src" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1; then
  echo "FAIL: the scratch project does not configure:"; cat "$work/configure.log"; exit 1
fi
run first "all: low" "all: new_stock logic 12" "all: new_stock screens" "logic: low" "logic: new_stock logic 12"

# A new area: its stanza and its folders, with a file in a new sub-folder of the low area.
printf '%s\n' 'ravelin_area(NAME late DEPENDS new_stock)' >>"$src/areas.cmake"
put models/low/extra/late_count.h '#pragma once' 'int lateCount();'
put models/low/extra/late_count.cpp '#include "models/low/extra/late_count.h"' 'int lateCount() { return 3; }'
entry providers/late/late_area registerLateArea 'registry.entries.push_back("late " + std::to_string(lateCount()));' \
  '#include "models/low/extra/late_count.h"'
run grown "all: low" "all: new_stock logic 12" "all: new_stock screens" "all: late 3" \
  "logic: low" "logic: new_stock logic 12" "logic: late 3"

# An area without an entry stops the configuration, naming the file it looks for.
printf '%s\n' 'ravelin_area(NAME empty DEPENDS low)' >>"$src/areas.cmake"
put models/empty/record.h '#pragma once'
if "$cmake" -S "$src" -B "$work/build" >"$work/no-entry.log" 2>&1 || ! grep -q "no empty_area.h" "$work/no-entry.log"; then
  echo "FAIL no-entry: an area without an entry configured:"; cat "$work/no-entry.log"; failures=$((failures + 1))
fi

[[ $failures -eq 0 ]]
