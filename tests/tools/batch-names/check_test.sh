#!/usr/bin/env bash
# Feeds check-batch-names small trees with batches written as the configuration writes them
# and checks its verdict: each kind of clash planted beside trees whose names are apart.
# Usage: check_test.sh <scripts folder> <work folder>
set -uo pipefail
scripts=$1
work=$2
rm -rf "$work" && mkdir -p "$work"

# tree <name>: a configured build folder whose batches batch files of src/lib/.
tree() {
  mkdir -p "$work/$1/src/lib" "$work/$1/build"
  printf 'CMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$work/$1/src" >"$work/$1/build/CMakeCache.txt"
}
# put <tree> <file of src/lib/> <lines…>
put() {
  local file="$work/$1/src/lib/$2"
  shift 2
  printf '%s\n' "$@" >"$file"
}
# batch <tree> <batch> <files of src/lib/…>
batch() {
  local folder="$work/$1/build/lib/batches/ravelin_lib" name=$2 file
  shift 2
  mkdir -p "$folder"
  for file in "$@"; do printf '#include "%s"\n' "$file"; done >"$folder/$name.cpp"
}

failures=0
# case_ <tree> <expected exit> <texts the output must hold…> [-- <texts it must not>…]
case_() {
  local name=$1 expected=$2 output rc text absent=0 wrong=()
  shift 2
  output=$("$scripts/check-batch-names" "$work/$name/build" 2>&1)
  rc=$?
  for text in "$@"; do
    if [[ $text == -- ]]; then absent=1; continue; fi
    if (( absent )); then
      [[ "$output" != *"$text"* ]] || wrong+=("has $text")
    else
      [[ "$output" == *"$text"* ]] || wrong+=("lacks $text")
    fi
  done
  if [[ $rc -ne $expected || ${#wrong[@]} -gt 0 ]]; then
    echo "FAIL $name: exit $rc (expected $expected), ${wrong[*]}; output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# Names apart: helpers of their own names, members and namespace functions defined by their
# qualified names, functions of one name that two headers declare, names inside functions
# and classes, test macros.
tree apart
put apart a.cpp 'namespace ravelin {' 'namespace {' 'int alphaRow(int n) { int row = n; return row; }' '}' \
  'void Screen::load() {}' 'QString format(int value) { return {}; }' 'TEST(Rows, One) { auto make = [] { return 1; }; }' '}'
put apart b.cpp 'namespace ravelin {' 'namespace {' 'struct Holder { void alphaRow(QString); };' \
  'QString betaRow(const QString& s) { const auto row = s; return row; }' '}' 'void Dialog::load() {}' \
  'void ravelin::alphaRow(double) {}' 'QString format(const QString& text) { return text; }' \
  'TEST(Rows, One) { int make = 2; }' '}'
batch apart lib_0 a.cpp b.cpp
case_ apart 0 "names of 1 batches are apart"

# Two files' private helpers of one name and different arguments: an overload set.
tree overload
put overload a.cpp 'namespace ravelin {' '' 'namespace {' '' 'Supplier supplier(const QString& name, QStringList brands)' '{' '    return {};' '}' '}' '}'
put overload b.cpp 'namespace {' 'ravelin::Supplier supplier(int id, QString name) { return {}; }' '}'
batch overload lib_0 a.cpp b.cpp
case_ overload 1 "lib/batches/ravelin_lib/lib_0.cpp: supplier is defined at file scope by lib/a.cpp:5, lib/b.cpp:2"

# A static helper beside a function another file defines for its header; a constexpr
# function template in nested namespaces beside an inline one.
tree kinds
put kinds a.cpp 'static QString label(int pence) { return {}; }' 'namespace ravelin::pos { namespace {' \
  'template <typename T, int N = 3>' 'constexpr T clampTo(T value) { return value; }' '} }'
put kinds b.cpp 'namespace ravelin::pos {' 'QString label(const Row& row) { return {}; }' \
  'inline int clampTo(int value, int low) { return value; }' '}'
batch kinds lib_0 a.cpp b.cpp
case_ kinds 1 "label is defined at file scope by lib/a.cpp:1, lib/b.cpp:2" "clampTo is defined at file scope by lib/a.cpp:4, lib/b.cpp:3"

# The same helper in two batches of a folder: never one scope.
tree batches
put batches a.cpp 'namespace { void tidy(int) {} }'
put batches c.cpp 'namespace { void tidy(QString) {} }'
batch batches lib_0 a.cpp
batch batches lib_1 c.cpp
case_ batches 0 "names of 2 batches are apart"

# Literals, comments and directives hold no names; after a lambda at file scope, a
# constructor's member initialisers and a macro without a semicolon the names are read on.
tree reading
put reading a.cpp '#define HIDE(x) \' '    static void fake(QString x) {}' '// static void fake(QString)' \
  '/* namespace { void fake(int) {} } */' 'namespace ravelin {' 'namespace {' \
  'const char* kText = R"x(namespace { void fake(double) {} })x";' "const char kBrace = '{';" \
  'constexpr int kMany = 1'"'"'000'"'"'000;' 'const auto pick = [](int n) { return n; };' 'void afterLambda(int) {}' '}' \
  'Row::Row() : first{1}, second(2), third{3} {}' 'void afterConstructor(int) {}' \
  'Q_DECLARE_METATYPE(Row)' 'static void afterMacro(int) {}' '}'
put reading b.cpp 'namespace {' 'void fake(long) {}' 'void afterLambda(QString) {}' 'void afterConstructor(QString) {}' \
  'void afterMacro(QString) {}' '}'
batch reading lib_0 a.cpp b.cpp
case_ reading 1 "afterLambda is defined" "afterConstructor is defined" "afterMacro is defined" -- "fake"

# A folder that was never configured cannot be checked.
mkdir -p "$work/unconfigured"
case_ unconfigured 2 "is not a configured build folder"

if (( failures )); then
  echo "$failures of the batch-name check's cases failed"
  exit 1
fi
echo "the batch-name check's cases passed"
