#!/usr/bin/env bash
# The demo's display-less path: on a small demo installation made with this
# build's program and tools, tools/demo-reports.sh leaves the five reports in
# out/ as PDF, CSV, XLS and a PNG of the first page, says where they are and
# how to see the window, and leaves the hand-over values for the next start.
#   demo_reports.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
command -v pdftoppm >/dev/null || { echo "SKIP: pdftoppm is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

demo=$work/demo
mkdir -p "$demo/BIN" "$demo/DAT" "$demo/LOG"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
unset DISPLAY WAYLAND_DISPLAY
cp "$build/HOF0318" "$demo/BIN/HOF0318"
"$build/tools/hof-menudb" --catalogue "$demo/BIN/IDMSG.MDB" >/dev/null
"$build/tools/hof-menudb" --menu "$demo/DAT/menu.db" --user DEMO --group HQ --apid ZM --prog HOF0318 >/dev/null
"$build/tools/hof-demodb" --sqlite "$demo/DAT/demo-chain.db" --stores 4 --items 30 --days 10 >/dev/null
printf '[PARAM]\nCustName=示範餐飲\n' >"$demo/DAT/IDPARAM.INI"

"$src/tools/demo-reports.sh" "$demo" "$build/tools/hof-setting" >"$work/said" 2>&1 \
  || { cat "$work/said"; fail "demo-reports.sh exit status"; }
cat "$work/said"

magic() { head -c "$2" "$1" | od -An -tx1 | tr -d ' \n'; }
for name in single-day store-period gross-profit production-usage distribution-usage; do
  base=$demo/out/$name
  [ "$(magic "$base.pdf" 5)" = 255044462d ] || fail "$name.pdf is not a PDF"
  [ -s "$base.csv" ] || fail "$name.csv is empty"
  [ "$(magic "$base.xls" 8)" = d0cf11e0a1b11ae1 ] || fail "$name.xls is not an Excel 97-2003 workbook"
  [ "$(magic "$base.png" 8)" = 89504e470d0a1a0a ] || fail "$name.png is not a PNG picture"
  grep -qF "$base.pdf" "$work/said" || fail "the summary does not name $base.pdf"
done
grep -qF "The reports are in $demo/out" "$work/said" || fail "the summary does not say where the reports are"
grep -qF "tools/run-demo.sh on a machine with a display" "$work/said" || fail "no word on starting the window"
[ "$("$build/tools/hof-setting" SYS ID UserID)" = DEMO ] || fail "no hand-over values left for the window"
