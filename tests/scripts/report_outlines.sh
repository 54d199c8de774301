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
mkdir -p "$work/BIN" "$work/DAT" "$work/LOG" "$work/config"
cp "$build/HOF0318" "$work/BIN/HOF0318"
/usr/bin/python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.executescript(open(sys.argv[2], encoding="utf-8").read()); c.commit()' \
  "$work/DAT/chain.db" "$src/tests/golden/fixture.sql"
printf '[PARAM]\r\nCustName=測試餐飲集團\r\nCalendar=YYYY/MM/DD\r\nDateSep=/\r\n' >"$work/DAT/IDPARAM.INI"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen
unset HOF_SQL_TRACE HOF_DEVENV HOF_PRINT_TO_PDF
"$build/tools/hof-menudb" --catalogue "$work/BIN/IDMSG.MDB" >/dev/null
"$build/tools/hof-menudb" --menu "$work/DAT/menu.db" --user T01 --group G1 --apid ZM --prog HOF0318 \
  --flags YYYYYY >/dev/null
setting() { "$build/tools/hof-setting" "$@"; }
setting SYS ID APID ZM
setting ID_KIT ADOCntStr ZM "Provider=SQLite;Data Source=$work/DAT/chain.db"
setting ID_KIT DBPWD ZM ""

status=0
# check NAME EXPECTED-TITLES(one per line) BATCH-WORDS...
check() {
  local name=$1 expected=$2
  shift 2
  setting SYS ID IDMENUCNTSTR "Provider=SQLite;Data Source=$work/DAT/menu.db"
  setting SYS ID GrpID G1
  setting SYS ID UserID T01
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
