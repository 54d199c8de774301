#!/usr/bin/env bash
# Writes the hand-over values the suite's menu program leaves for a report
# program, for the demo installation DEMO: its chain database, its menu
# database, user DEMO of group HQ. The program clears the menu database,
# group and user after reading them, so they are written before every start.
#   tools/demo-handover.sh DEMO HOF-SETTING
set -euo pipefail
demo=$1
setting=$2
"$setting" SYS ID APID ZM
"$setting" ID_KIT ADOCntStr ZM "Provider=SQLite;Data Source=$demo/DAT/demo-chain.db"
"$setting" ID_KIT DBPWD ZM ""
"$setting" SYS ID IDMENUCNTSTR "Provider=SQLite;Data Source=$demo/DAT/menu.db"
"$setting" SYS ID GrpID HQ
"$setting" SYS ID UserID DEMO
