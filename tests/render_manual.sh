#!/bin/sh
# Renders a manual page as man shows it in 80 columns and fails on any
# warning from man or groff, on a section missing from it, or on a line
# wider than the page.
#   render_manual.sh PAGE
set -eu
page=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export LC_ALL=C.UTF-8 MANWIDTH=80
man --warnings -l "$page" > "$out/page" 2> "$out/warnings"
if [ -s "$out/warnings" ]; then
  echo "man warns about $page:" >&2
  cat "$out/warnings" >&2
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION "THE SCREENS" COMMANDS OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
  grep -qx "$section" "$out/page" || { echo "$page has no section $section" >&2; exit 1; }
done
width=$(wc -L < "$out/page")
[ "$width" -le 80 ] || { echo "$page has a line of $width columns" >&2; exit 1; }
