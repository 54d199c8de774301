#!/usr/bin/env bash
# Runs the five batch reports on the hand-worked chain in fixture.sql and
# compares what they write with the files under expected/:
#   NAME.csv       the comma-separated export, byte for byte
#   NAME.xls.txt   every cell of the Excel 97-2003 workbook (sheet, row, column, text), read by xlrd
#   NAME.pdf.txt   the PDF's text (pdftotext), the print time replaced by <printed>
#   NAME.exit      the exit status
#
#   tests/golden/golden.sh BUILD_DIR             compare (exit 1 and a diff on any difference)
#   tests/golden/golden.sh BUILD_DIR --update    write the outputs into expected/ instead;
#                                                review them with `git diff tests/golden`
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: golden.sh BUILD_DIR [--update]}" && pwd)
update=${2:-}
expected=$here/expected

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
# shellcheck source=install.sh
. "$here/install.sh"
golden_install "$work" "$build"
# The expected CSV files are UTF-8 without a byte-order mark.
printf 'CsvCharset=UTF-8\r\n' >>"$work/DAT/IDPARAM.INI"

period=(--begin 2024/03/04 --end 2024/03/05)
declare -A runs=(
  [single-day]="single-day --end 2024/03/05 --stores S01,S02 --types all --basis amount"
  [single-day-quantity]="single-day --end 2024/03/05 --stores all --types 1,2,3 --basis quantity"
  [store-period]="store-period ${period[*]} --stores S01,S02 --types 1,2,3"
  [gross-profit]="gross-profit ${period[*]} --stores S01,S02 --types 1,2"
  [production-usage]="production-usage ${period[*]} --materials M01,M02,M03,M04 --print-detail"
  [distribution-usage]="distribution-usage ${period[*]} --materials all --print-detail"
  [distribution-usage-select]="distribution-usage ${period[*]} --materials M02,M04 --print-select"
)

for name in $(printf '%s\n' "${!runs[@]}" | sort); do
  # The menu program's hand-over is used up by every start.
  golden_handover
  out=$work/out/$name
  mkdir -p "$out"
  # shellcheck disable=SC2086 # the run's words are split on purpose
  set +e
  "$work/BIN/HOF0318" --batch ${runs[$name]} --csv "$out/$name.csv" --xls "$out/$name.xls" \
    --pdf "$out/$name.pdf" >"$out/stdout.txt" 2>"$out/stderr.txt"
  echo $? >"$out/$name.exit"
  set -e
  [ -f "$out/$name.xls" ] && /usr/bin/python3 - "$out/$name.xls" >"$out/$name.xls.txt" <<'PY'
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                print(f"{sheet.name}\t{r}\t{c}\t{cell.value}")
PY
  [ -f "$out/$name.pdf" ] && pdftotext -enc UTF-8 "$out/$name.pdf" - |
    sed -E 's#[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}(:[0-9]{2})?#<printed>#g' >"$out/$name.pdf.txt"
  rm -f "$out/$name.xls" "$out/$name.pdf"
  if [ "$(cat "$out/$name.exit")" != 0 ]; then
    echo "$name: exit $(cat "$out/$name.exit")" >&2
    cat "$out/stderr.txt" >&2
  fi
  rm -f "$out/stdout.txt" "$out/stderr.txt"
done

if [ "$update" = --update ]; then
  rm -rf "$expected"
  mkdir -p "$expected"
  for d in "$work"/out/*/; do cp "$d"* "$expected/"; done
  echo "golden files written to $expected"
  exit 0
fi

status=0
actual=$work/actual
mkdir -p "$actual"
for d in "$work"/out/*/; do cp "$d"* "$actual/"; done
if ! diff -ru "$expected" "$actual"; then
  echo "golden files differ; if the change is intended, run tests/golden/golden.sh BUILD_DIR --update and review git diff" >&2
  status=1
fi
exit $status
