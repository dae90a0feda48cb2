#!/bin/sh
# The check cpack runs on every package it builds: the package of this build
# tree passes it, and copies of it rebuilt without the Depends, without the
# manual page, or without both, are refused with what they lack, and
# removed. A copy of the real package is also rebuilt through cpack itself
# without Depends, which must then fail and leave no package behind.
#   check_package_test.sh BUILD_DIR PACKAGE_DIR CHECK_SCRIPT
set -eu
build=$1 packages=$2 check=$3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
set -- "$packages"/*.deb
real=$1

run_check() { cmake -DCPACK_PACKAGE_FILES="$1" -P "$check" >"$work/said" 2>&1; }
fail() { echo "$*"; cat "$work/said"; exit 1; }

cp "$real" "$work/real.deb"
run_check "$work/real.deb" || fail "the package of this build tree was refused"
[ -f "$work/real.deb" ] || fail "the package that passed was removed"

dpkg-deb -R "$real" "$work/tree"
# name | what is taken out of the package | the words the refusal must hold
while IFS='|' read -r name takeout expected; do
  rm -rf "$work/copy" && cp -a "$work/tree" "$work/copy"
  case $takeout in *depends*) sed -i '/^Depends:/d' "$work/copy/DEBIAN/control" ;; esac
  case $takeout in *manual*) rm "$work/copy/usr/share/man/man1/homebooks.1.gz" ;; esac
  dpkg-deb -b -Znone "$work/copy" "$work/$name.deb" >/dev/null
  ! run_check "$work/$name.deb" || fail "$name: a package without $takeout passed"
  for words in $expected; do
    grep -q "$words" "$work/said" || fail "$name: the refusal does not say '$words'"
  done
  [ ! -e "$work/$name.deb" ] || fail "$name: the refused package was kept"
done <<'CASES'
no-depends|depends|Depends
no-manual|manual|manual
neither|depends manual|Depends manual
CASES

# Through cpack: a build tree's package made without dpkg-shlibdeps.
if cpack --config "$build/CPackConfig.cmake" -G DEB -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF \
  -B "$work/cpack" >"$work/said" 2>&1; then
  fail "cpack made a package without Depends and succeeded"
fi
grep -q "lacks:" "$work/said" || fail "cpack failed, but not for the missing Depends"
[ -z "$(find "$work/cpack" -maxdepth 1 -name '*.deb')" ] || fail "cpack left the package without Depends"
echo "check_package: the real package passes; without Depends or the manual it is refused and removed"
