# Sourced by the batch-run scripts: golden_install WORK BUILD_DIR puts the
# program into WORK (BIN, DAT, LOG) with the hand-worked chain of
# fixture.sql, its catalogue, a menu database granting user T01 of group G1
# every right, and a private settings store; golden_handover gives the
# hand-over values every start of the program uses up.
golden_fixture=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fixture.sql

golden_install() {
  local work=$1 build=$2
  mkdir -p "$work/BIN" "$work/DAT" "$work/LOG" "$work/config"
  cp "$build/HOF0318" "$work/BIN/HOF0318"
  /usr/bin/python3 - "$work/DAT/chain.db" "$golden_fixture" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
con.executescript(open(sys.argv[2], encoding="utf-8").read())
con.commit()
PY
  printf '[PARAM]\r\nCustName=測試餐飲集團\r\nCorpName=測試餐飲股份有限公司\r\nCalendar=YYYY/MM/DD\r\nDateSep=/\r\nLogoFile=\r\n' \
    >"$work/DAT/IDPARAM.INI"

  export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen
  unset HOF_SQL_TRACE HOF_DEVENV HOF_PRINT_TO_PDF
  golden_setting() { "$build/tools/hof-setting" "$@"; }
  "$build/tools/hof-menudb" --catalogue "$work/BIN/IDMSG.MDB" >/dev/null
  "$build/tools/hof-menudb" --menu "$work/DAT/menu.db" --user T01 --group G1 --apid ZM --prog HOF0318 \
    --flags YYYYYY >/dev/null
  golden_setting SYS ID APID ZM
  golden_setting ID_KIT ADOCntStr ZM "Provider=SQLite;Data Source=$work/DAT/chain.db"
  golden_setting ID_KIT DBPWD ZM ""
  golden_work=$work
}

golden_handover() {
  golden_setting SYS ID IDMENUCNTSTR "Provider=SQLite;Data Source=$golden_work/DAT/menu.db"
  golden_setting SYS ID GrpID G1
  golden_setting SYS ID UserID T01
}
