#!/bin/sh
# Fails when a relative link of the README or of doc/*.md names a file that
# is not there, or an anchor that no heading of that file makes. Anchors are
# made as the forges make them: the heading in lower case, every character
# but letters, digits, blanks, '-' and '_' dropped, blanks as '-', and a
# repeated heading numbered -1, -2 on.
#   doc_links.sh SOURCE_DIR
set -eu
top=$1
cd "$top"

# anchors FILE: one anchor a line, for every heading outside fenced code.
anchors() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      sub(/^#+ +/, ""); s = tolower($0)
      gsub(/[^a-z0-9 _-]/, "", s); gsub(/ /, "-", s)
      n = seen[s]++
      print (n ? s "-" n : s)
    }' "$1"
}

broken=$(
  for page in README.md doc/*.md; do
    dir=$(dirname "$page")
    # Every ](target) of the page, with its line number; a target has no blank.
    grep -no '](\([^) ]*\))' "$page" | sed 's/^\([0-9]*\):](\(.*\))$/\1 \2/' |
      while read -r line target; do
        case $target in http://* | https://* | mailto:*) continue ;; esac
        file=${target%%#*}
        anchor=
        case $target in *'#'*) anchor=${target#*#} ;; esac
        if [ -z "$file" ]; then path=$page; else path=$dir/$file; fi
        if [ ! -e "$path" ]; then
          echo "$page:$line: $target: no file $path"
        elif [ -n "$anchor" ] && ! anchors "$path" | grep -qx -- "$anchor"; then
          echo "$page:$line: $target: no heading of $path makes #$anchor"
        fi
      done
  done
)
if [ -n "$broken" ]; then
  echo "$broken" >&2
  exit 1
fi
