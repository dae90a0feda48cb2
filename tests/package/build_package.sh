#!/bin/sh
# Builds the Debian package of a build tree with cpack into OUT and unpacks
# it into OUT/root with dpkg-deb, as the package tests use it; nothing is
# installed system-wide.
#   build_package.sh BUILD_DIR OUT
set -eu
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"
set -- "$out"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "cpack made no single .deb in $out" >&2; exit 1; }
dpkg-deb -x "$1" "$out/root"
