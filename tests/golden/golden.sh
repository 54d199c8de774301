#!/usr/bin/env bash
# Runs the five batch reports on the hand-worked chain in fixture.sql and
# compares what they write with the files under expected/:
#   NAME.csv       the comma-separated export, byte for byte
#   NAME.xls.txt   every cell of the Excel 97-2003 workbook (sheet, row, column, text), read by xlrd
#   NAME.pdf.txt   the PDF's text (pdftotext), the print time replaced by <printed>
#   NAME.exit      the exit status
# Each run is made a second time asking for the CSV and the workbook alone,
# which lays out no pages: those two files and the exit status must be the
# same as with the PDF.
#
#   tests/golden/golden.sh BUILD_DIR [NAME...]           compare (exit 1 and a diff on any difference)
#   tests/golden/golden.sh BUILD_DIR --update [NAME...]  write the outputs into expected/ instead;
#                                                        review them with `git diff tests/golden`
# The runs are the lines of runs.txt; NAME picks some of them (all when none is named).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: golden.sh BUILD_DIR [--update] [NAME...]}" && pwd)
shift
update=
if [ "${1:-}" = --update ]; then
  update=--update
  shift
fi
expected=$here/expected

declare -A runs=()
while read -r name words; do
  case $name in '' | '#'*) continue ;; esac
  runs[$name]=$words
done <"$here/runs.txt"
if [ $# -eq 0 ]; then
  mapfile -t chosen < <(printf '%s\n' "${!runs[@]}" | sort)
else
  chosen=("$@")
fi
for name in "${chosen[@]}"; do
  [ -n "${runs[$name]:-}" ] || { echo "golden.sh: no run named $name in runs.txt" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
# shellcheck source=install.sh
. "$here/install.sh"
golden_install "$work" "$build"
# The expected CSV files are UTF-8 without a byte-order mark.
printf 'CsvCharset=UTF-8\r\n' >>"$work/DAT/IDPARAM.INI"

# Every cell of a workbook (sheet, row, column, text), read by xlrd.
xls_cells() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                print(f"{sheet.name}\t{r}\t{c}\t{cell.value}")
PY
}

# One batch run of a golden run into a folder of its own: the CSV, the
# workbook's cells (xls_cells), the exit status and what it said; further
# arguments are added to the command (the PDF file).
batch_run() {
  local name=$1 dir=$2
  shift 2
  # The menu program's hand-over is used up by every start.
  golden_handover
  mkdir -p "$dir"
  set +e
  # shellcheck disable=SC2086 # the run's words are split on purpose
  "$work/BIN/HOF0318" --batch ${runs[$name]} --csv "$dir/$name.csv" --xls "$dir/$name.xls" "$@" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  echo $? >"$dir/$name.exit"
  set -e
  if [ -f "$dir/$name.xls" ]; then
    xls_cells "$dir/$name.xls" >"$dir/$name.xls.txt"
  fi
}

status=0
for name in "${chosen[@]}"; do
  out=$work/out/$name
  batch_run "$name" "$out" --pdf "$out/$name.pdf"
  exports=$work/exports-only/$name
  batch_run "$name" "$exports"
  differs=
  for file in "$name.exit" "$name.csv" "$name.xls.txt"; do
    if [ -f "$out/$file" ] || [ -f "$exports/$file" ]; then
      if ! cmp -s "$out/$file" "$exports/$file"; then
        echo "$name: $file differs when the run writes no PDF" >&2
        diff "$out/$file" "$exports/$file" | head -20 >&2 || true
        differs=1
      fi
    fi
  done
  if [ -n "$differs" ]; then
    echo "$name without the PDF said:" >&2
    cat "$exports/stderr.txt" >&2
    status=1
  fi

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
  [ "$status" = 0 ] || exit "$status"
  mkdir -p "$expected"
  for name in "${chosen[@]}"; do
    rm -f "$expected/$name".*
    cp "$work/out/$name/"* "$expected/"
  done
  echo "golden files written to $expected"
  exit 0
fi

actual=$work/actual
mkdir -p "$actual" "$work/wanted"
for name in "${chosen[@]}"; do
  cp "$work/out/$name/"* "$actual/"
  cp "$expected/$name".* "$work/wanted/" 2>/dev/null || true
done
if ! diff -ru "$work/wanted" "$actual"; then
  echo "golden files differ; if the change is intended, run tests/golden/golden.sh BUILD_DIR --update and review git diff" >&2
  status=1
fi
exit $status
