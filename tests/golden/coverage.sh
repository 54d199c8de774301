#!/usr/bin/env bash
# Every report the program offers (the REPORT part of --help, made from its
# table of reports) has at least one golden run in runs.txt.
#   coverage.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
offered=$(QT_QPA_PLATFORM=offscreen "$1" --help 2>/dev/null |
  awk '/^REPORT:/ { on = 1; next } on && /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }' | sort -u)
run=$(awk '!/^#/ && NF { print $2 }' "$here/runs.txt" | sort -u)
[ -n "$offered" ] || { echo "no reports in --help"; exit 1; }
missing=$(comm -23 <(echo "$offered") <(echo "$run"))
if [ -n "$missing" ]; then
  echo "reports without a golden run in runs.txt: $missing"
  exit 1
fi
echo "$(wc -l <<<"$offered") reports, each with a golden run"
