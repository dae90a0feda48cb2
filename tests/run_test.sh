#!/bin/bash
# tools/run with a home directory of its own: the program it starts is this
# build's, put where tools/run builds it, and cmake is a stand-in that only
# notes what it was asked, so nothing is built. Without --books the books
# are ~/books, made when missing; --books names others and leaves ~ alone;
# the arguments reach the program, paths in them taken from where tools/run
# was started; and it says that it builds and where the books are.
#   run_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source=$1 program=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/top/tools" "$work/top/build-run" "$work/stubs" "$work/here" "$work/other"
cp "$source/tools/run" "$source/tools/install-deps" "$work/top/tools/"
ln -s "$program" "$work/top/build-run/homebooks"
cat >"$work/stubs/cmake" <<'S'
#!/bin/sh
echo "cmake $*" >>"$CMAKE_LOG"
S
chmod +x "$work/stubs/cmake"
printf 'record,year,month,Salary/wages,Other income,Interest,total\n1,2026,JUNE,1500,0,0,1500\n' \
  >"$work/here/june.csv"

failed=0
fail() { echo "$*"; failed=1; }
# run EXPECTED_STATUS ARGUMENT...: tools/run started in $work/here.
run() {
  local expected=$1 status=0
  shift
  : >"$work/cmake.log"
  (cd "$work/here" && HOME="$work/home" CMAKE_LOG="$work/cmake.log" PATH="$work/stubs:$PATH" \
    "$work/top/tools/run" "$@" >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = "$expected" ] || fail "tools/run $*: exit status $status, not $expected: $(cat "$work/err")"
  grep -q "^tools/run: building homebooks in build-run/" "$work/err" || fail "tools/run $*: did not say it builds"
  grep -q -- "--build $work/top/build-run .*--target homebooks" "$work/cmake.log" ||
    fail "tools/run $*: did not build the program in build-run/: $(cat "$work/cmake.log")"
}
said() { grep -qF -- "$1" "$work/$2" || fail "$3: '$1' not in its $2: $(cat "$work/$2")"; }

# Other books named, in both spellings: ~/books is not made.
run 0 --books "$work/other" check
said "tools/run: the books are in $work/other" err "--books DIR check"
said "nothing found in INCOME.REC (no file)" out "--books DIR check"
run 0 check --books="$work/other"
said "tools/run: the books are in $work/other" err "check --books=DIR"
[ ! -e "$work/home/books" ] || fail "--books DIR: ~/books was made all the same"

# A command with a path of the current directory, then one that reads back.
run 0 import income june.csv
said "tools/run: the books are in $work/home/books" err "import income june.csv"
[ -f "$work/home/books/INCOME.REC" ] || fail "import income june.csv: no INCOME.REC in ~/books"
run 0 report 2026
said "1,500.00" out "report 2026"

# The full-screen program, here without a terminal: it starts on ~/books.
rm -r "$work/home/books"
run 1 </dev/null
said "tools/run: the books are in $work/home/books" err "tools/run alone"
[ -d "$work/home/books" ] || fail "tools/run alone: ~/books was not made"
said "terminal" err "tools/run alone"

[ $failed = 0 ] && echo "tools/run: ~/books unless --books, the arguments passed on, and both said"
exit $failed
