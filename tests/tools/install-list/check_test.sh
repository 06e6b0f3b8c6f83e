#!/usr/bin/env bash
# Feeds check-install-list small CMake caches and install lists and checks its verdict.
# Usage: check_test.sh <scripts folder> <Qt6OpenGL_DIR> <Qt6Core_DIR> <work folder>
# Exits 77 (skipped) without Debian's package database.
set -uo pipefail
scripts=$1
opengl_dir=$2
core_dir=$3
work=$4
command -v dpkg-query >/dev/null 2>&1 || { echo "skipped: no dpkg-query"; exit 77; }
rm -rf "$work" && mkdir -p "$work"

full_list="$work/full.list"
"$scripts/install-deps" --list >"$full_list"
without() { grep -vx "$1" "$full_list" >"$work/without-$1.list"; echo "$work/without-$1.list"; }

# A configuration that no package installed, as a library built by hand would leave.
mkdir -p "$work/local/LocalThing"
touch "$work/local/LocalThing/LocalThingConfig.cmake"

failures=0
# case <name> <expected exit> <text the output must hold, or "" for no output> <list> <cache line>...
case_() {
  local name=$1 expected=$2 text=$3 list=$4
  shift 4
  local build="$work/$name"
  mkdir -p "$build"
  printf '%s\n' "$@" >"$build/CMakeCache.txt"
  local output rc
  output=$("$scripts/check-install-list" "$build" "$list" 2>&1)
  rc=$?
  if [[ $rc -ne $expected ]] \
    || { [[ -z "$text" ]] && [[ -n "$output" ]]; } \
    || { [[ -n "$text" ]] && [[ "$output" != *"$text"* ]]; }; then
    echo "FAIL $name: exit $rc (expected $expected), output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

printf 'qt6-charts-dev\n' >"$work/charts-only.list"
: >"$work/empty.list"

case_ missing-cmake-config 1 "libqt6opengl6-dev (for $opengl_dir/Qt6OpenGLConfig.cmake)" "$(without libqt6opengl6-dev)" \
  "Qt6OpenGL_DIR:PATH=$opengl_dir"
case_ listed-cmake-config 0 "" "$full_list" \
  "Qt6OpenGL_DIR:PATH=$opengl_dir"
case_ missing-pkg-config-module 1 "libsodium-dev (for " "$(without libsodium-dev)" \
  "SODIUM_MODULE_NAME:INTERNAL=libsodium" "PKG_XKB_MODULE_NAME:INTERNAL="
case_ pulled-in-by-depends 0 "" "$work/charts-only.list" \
  "Qt6Core_DIR:PATH=$core_dir"
case_ entries-that-are-no-package-configuration 0 "" "$work/empty.list" \
  "OPENGL_INCLUDE_DIR:PATH=/usr/include" "CMAKE_FIND_PACKAGE_REDIRECTS_DIR:STATIC=$work" \
  "XKB_INCLUDE_DIR:PATH=XKB_INCLUDE_DIR-NOTFOUND"
case_ configuration-of-no-package 1 "no Debian package owns $work/local/LocalThing/LocalThingConfig.cmake" "$full_list" \
  "LocalThing_DIR:PATH=$work/local/LocalThing"

[[ $failures -eq 0 ]]
