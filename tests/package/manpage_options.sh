#!/usr/bin/env bash
# The manual page describes exactly the options the program's --help lists:
# the usage line and the "  --name" lines of --help against the tagged paragraphs (.TP) of the
# manual page that start with an option.
#   manpage_options.sh PROGRAM MANPAGE
set -euo pipefail
help=$(QT_QPA_PLATFORM=offscreen "$1" --help 2>/dev/null \
  | awk '/^Usage:/ { for (i = 2; i <= NF; ++i) if ($i ~ /^--[a-z]/) print $i } /^  --[a-z]/ { print $1 }' | sort -u)
man=$(awk 'tagged && /^\.(B|BI|BR) / { print $2 } { tagged = ($0 == ".TP") }' "$2" \
  | sed 's/\\-/-/g; s/"//g' | grep -E -- '^--[a-z]' | sort -u)
[ -n "$help" ] || { echo "no options in --help"; exit 1; }
if [ "$help" != "$man" ]; then
  echo "options of --help and of the manual page differ (< --help, > manual page):"
  diff <(echo "$help") <(echo "$man") || true
  exit 1
fi
echo "$(wc -l <<<"$help") options in both"
