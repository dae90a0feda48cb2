#!/bin/bash
# The bash completion as a user gets it: installed with cmake --install into
# a temporary prefix, loaded by bash-completion from there the first time
# homebooks is completed, and asked about typed lines in a real bash. Its
# commands and options must be those the installed program's --help lists.
#   completion_test.sh BUILD_DIR BASH_COMPLETION
set -euo pipefail
build=$1 bash_completion=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null
installed="$work/usr/share/bash-completion/completions/homebooks"
[ -f "$installed" ] || { echo "cmake --install put no completion at $installed"; exit 1; }
program="$work/usr/bin/homebooks"

# The directory the lines are completed in: one file, one directory.
mkdir "$work/here" "$work/here/old-books"
touch "$work/here/june.csv"

# line typed (the cursor at its end) | what is offered, sorted
cases='homebooks --|--books --help --sound --version
homebooks --sound |audio auto bell off
homebooks --sound=b|bell
homebooks --books |old-books
homebooks --books old-books rep|report
homebooks rep|report
homebooks report --|--books --compare --format --help
homebooks report --format |csv html json text
homebooks report 2026 --compare --format |csv html json text
homebooks report --format csv --b|--books
homebooks report 2026 |
homebooks export |expense income
homebooks export --format j|journal json
homebooks export --format=jo|journal
homebooks export --books old-books i|income
homebooks import --|--books --dry-run --force --help --sort
homebooks import --s|--sort
homebooks import --dry-run e|expense
homebooks import income |june.csv old-books
homebooks import income june.csv |
homebooks check |
homebooks check --|--books --help
homebooks backup |old-books
homebooks backup --books=o|old-books
homebooks diff --format |csv json text
homebooks merge --prefer |mine theirs
homebooks merge |june.csv old-books
homebooks restore --|--books --help
homebooks help i|import
homebooks help import |
homebooks help --|--help
homebooks targets |set unset
homebooks targets s|set
homebooks targets set |expense income
homebooks targets unset expense |
homebooks targets --|--books --help'

cd "$work/here"
XDG_DATA_DIRS="$work/usr/share" bash --norc --noprofile -s "$bash_completion" "$program" "$cases" <<'SCRIPT'
set -u
bash_completion=$1 program=$2 cases=$3
. "$bash_completion"
__load_completion homebooks || { echo "bash-completion found no completion for homebooks"; exit 1; }
function=$(complete -p homebooks | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "loaded, but no completion function: $(complete -p homebooks)"; exit 1; }

failed=0
# Bash splits the line into words at blanks and around "=", and calls the
# function with the command, the word at the cursor and the one before.
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  "$function" homebooks "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ' -
}
while IFS='|' read -r line expected; do
  got=$(offered "$line")
  if [ "$got" != "$expected" ]; then
    echo "'$line' offered: '$got'"; echo "  expected: '$expected'"; failed=1
  fi
done <<<"$cases"

# The long options on a --help page, and the commands under its Subcommands.
help_options() { "$program" "$@" --help | sed -n 's/^  \(-[a-z],\)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort | paste -sd ' ' -; }
sorted() { printf '%s\n' $1 | sort | paste -sd ' ' -; }
commands=$("$program" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]\+\) .*/\1/p' | sort | paste -sd ' ' -)
if [ "$commands" != "$(sorted "${!_homebooks_arguments[*]}")" ]; then
  echo "the program's commands: $commands"; echo "  the completion's: ${!_homebooks_arguments[*]}"; failed=1
fi
# Every one of them is offered as the first word, and after help.
for line in "homebooks " "homebooks help "; do
  got=$(offered "$line")
  if [ "$got" != "$commands" ]; then
    echo "'$line' offered: '$got'"; echo "  the program's commands: '$commands'"; failed=1
  fi
done
for command in homebooks $commands; do
  if [ "$command" = homebooks ]; then options=$(help_options); else options=$(help_options "$command"); fi
  if [ "$options" != "$(sorted "${_homebooks_options[$command]}")" ]; then
    echo "$command --help lists: $options"; echo "  the completion offers: ${_homebooks_options[$command]}"; failed=1
  fi
done
exit $failed
SCRIPT
echo "completion: every line offered what it should, and the commands and options are the program's"
