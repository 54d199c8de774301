#!/usr/bin/env bash
# Installs what is needed, builds HOF0318, lays out a demo installation in
# demo/ (BIN, DAT, LOG) with the demo chain database and starts the program.
# Without a display it runs all five reports in batch mode into demo/out/
# instead (PDF, CSV, XLS and a picture of each first page).
#   tools/run-demo.sh              start the program (no display: the reports)
#   tools/run-demo.sh --no-start   prepare only
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash tools/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

demo="$top/demo"
mkdir -p "$demo/BIN" "$demo/DAT" "$demo/LOG"
install -m 755 build-release/HOF0318 "$demo/BIN/HOF0318"

db="$demo/DAT/demo-chain.db"
if [ ! -f "$db" ]; then
  echo "Creating the demo chain database $db"
  build-release/tools/hof-demodb --sqlite "$db"
fi

if [ ! -f "$demo/DAT/IDPARAM.INI" ]; then
  printf '[PARAM]\r\nCustName=好食光餐飲集團\r\nCorpName=好食光餐飲股份有限公司\r\nCalendar=YYYY/MM/DD\r\nDateSep=/\r\nLogoFile=\r\nPwdKey=K9mQ2x\r\n' \
    > "$demo/DAT/IDPARAM.INI"
fi

# The message catalogue beside the program and the menu database with the
# demo user's rights (user DEMO in group HQ, every right on HOF0318).
if [ ! -f "$demo/BIN/IDMSG.MDB" ]; then
  build-release/tools/hof-menudb --catalogue "$demo/BIN/IDMSG.MDB"
fi
menudb="$demo/DAT/menu.db"
if [ ! -f "$menudb" ]; then
  build-release/tools/hof-menudb --menu "$menudb" --user DEMO --group HQ --apid ZM --prog HOF0318 --flags YYYYYY
fi

# The hand-over values the suite's menu program leaves for a report program.
setting=$top/build-release/tools/hof-setting
tools/demo-handover.sh "$demo" "$setting"

if [ "${1:-}" = "--no-start" ]; then
  echo "Demo installation ready: $demo/BIN/HOF0318"
  exit 0
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$demo/BIN/HOF0318"
fi

# No display: nobody would see a window, so the demo shows the reports as files.
exec tools/demo-reports.sh "$demo" "$setting"
