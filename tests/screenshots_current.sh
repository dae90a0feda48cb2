#!/bin/sh
# Draws the README's pictures afresh into a scratch directory and fails when
# they differ from the committed ones: a screen or form changed without
# tools/screenshots being run.
#   screenshots_current.sh SCREENSHOT_TOOL COMMITTED_DIR
set -eu
tool=$1 committed=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$tool" "$fresh" > /dev/null
if ! diff -r "$committed" "$fresh" > "$fresh.diff"; then
  echo "the pictures in $committed are out of date: run tools/screenshots" >&2
  head -40 "$fresh.diff" >&2
  rm -f "$fresh.diff"
  exit 1
fi
rm -f "$fresh.diff"
