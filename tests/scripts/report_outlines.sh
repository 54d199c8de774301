#!/usr/bin/env bash
# The sections each batch report names, read back from its PDF's outline
# (bookmarks) with poppler's pdftohtml, on the hand-worked chain of the
# golden test: one entry per category for the store reports, per material
# printed for the analyses, the first and the total row for the single-day
# report; each entry on a page that shows its title.
#
#   tests/scripts/report_outlines.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "${1:?usage: report_outlines.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: report_outlines.sh SOURCE_DIR BUILD_DIR}" && pwd)
command -v pdftohtml >/dev/null || { echo "pdftohtml (poppler-utils) is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../golden/install.sh
. "$src/tests/golden/install.sh"
golden_install "$work" "$build"

status=0
# check NAME EXPECTED-TITLES(one per line) BATCH-WORDS...
check() {
  local name=$1 expected=$2
  shift 2
  golden_handover
  local pdf=$work/$name.pdf
  if ! "$work/BIN/HOF0318" --batch "$@" --pdf "$pdf" 2>"$work/$name.err"; then
    echo "$name: the batch run failed: $(cat "$work/$name.err")" >&2
    status=1
    return
  fi
  # <item page="N">TITLE</item>, titles with XML's entities undone.
  pdftohtml -xml -i -q -stdout "$pdf" |
    sed -n 's#.*<item page="\([0-9]*\)">\([^<]*\)</item>.*#\1\t\2#p' |
    sed -e "s/&#39;/'/g" -e 's/&amp;/\&/g' >"$work/$name.outline"
  if ! diff -u <(printf '%s\n' "$expected") <(cut -f2 "$work/$name.outline"); then
    echo "$name: the outline's titles differ (expected, then found)" >&2
    status=1
  fi
  while IFS=$'\t' read -r page title; do
    if ! pdftotext -enc UTF-8 -f "$page" -l "$page" "$pdf" - | grep -qF -- "$title"; then
      echo "$name: \"$title\" is not on page $page, where its bookmark points" >&2
      status=1
    fi
  done <"$work/$name.outline"
}

period=(--begin 2024/03/04 --end 2024/03/05)
check single-day $'未上架\n合計' single-day --end 2024/03/05 --stores S01,S02 --types all --basis amount
check store-period $'麵食\n飯類\n飲料' store-period "${period[@]}" --stores S01,S02 --types 1,2,3
check gross-profit $'麵食\n飯類\n合計' gross-profit "${period[@]}" --stores S01,S02 --types 1,2
check production-usage $'M01-麵粉\nM02-牛肉\nM03-醬油\nM04-鹽 包\nM1-牛肉麵\nM2-炸醬麵\nM3-炒飯\nM4-O\'Neil飯\nM5-滷肉飯' \
  production-usage "${period[@]}" --materials all --print-detail
check distribution-usage-select $'M02-牛肉\nM04-鹽 包' distribution-usage "${period[@]}" --materials M02,M04 \
  --print-select
[ "$status" = 0 ] && echo "every report's outline lists its sections on their pages"
exit "$status"
