#!/usr/bin/env bash
# Runs all five reports of a demo installation in batch mode into DEMO/out/:
# NAME.pdf, NAME.csv, NAME.xls and NAME.png (the first page as a picture),
# then says where they are and how to see the window.
#   tools/demo-reports.sh DEMO HOF-SETTING
# DEMO is a folder laid out by tools/run-demo.sh (BIN/HOF0318,
# DAT/demo-chain.db, DAT/menu.db); HOF-SETTING the tool that writes the menu
# program's hand-over values (tools/demo-handover.sh). The runs are
# unattended ones: they name the user, the group and the menu database
# themselves and leave the hand-over values for the window.
set -euo pipefail
demo=$1
setting=$2
out="$demo/out"
mkdir -p "$out"

"$(dirname "$0")/demo-handover.sh" "$demo" "$setting"

echo "No display: running the five reports in batch mode into $out"
failed=0
report() {
  local name=$1
  shift
  rm -f "$out/$name".*
  if "$demo/BIN/HOF0318" --batch "$name" --stores all --types all "$@" \
      --user DEMO --group HQ --menu-connect "Provider=SQLite;Data Source=$demo/DAT/menu.db" \
      --pdf "$out/$name.pdf" --csv "$out/$name.csv" --xls "$out/$name.xls" 2>"$out/$name.messages" \
    && pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$out/$name.pdf" "$out/$name"; then
    rm -f "$out/$name.messages"
    printf '  %-20s %s.pdf .csv .xls .png\n' "$name" "$out/$name"
  else
    printf '  %-20s failed: %s\n' "$name" "$(tr '\n' ' ' <"$out/$name.messages")"
    failed=1
  fi
}
begin=$(date -d '-7 days' +%Y/%m/%d)
report single-day
report store-period --begin "$begin"
report gross-profit --begin "$begin"
report production-usage --begin "$begin" --materials all
report distribution-usage --begin "$begin" --materials all

cat <<EOT

The reports are in $out:
the .pdf files (and .png pictures of their first pages) for reading, the .csv
files for any editor, the .xls workbooks for a spreadsheet program.
To use the window, run tools/run-demo.sh on a machine with a display (a
desktop session), or start $demo/BIN/HOF0318 there after
tools/run-demo.sh --no-start.
EOT
exit $failed
