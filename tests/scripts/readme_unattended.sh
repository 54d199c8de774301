#!/usr/bin/env bash
# The README's unattended example as an office would follow it: the set-up
# block (the report user's identity and chain connection) run as printed,
# then the crontab line run the way cron runs it, under env -i with cron's
# variables only (HOME, LOGNAME, SHELL, PATH) and "\%" turned into "%".
# The one change: /opt/hof-suite is this test's installation. The run must
# exit 0, write a PDF of yesterday's report and say nothing on stderr.
#   readme_unattended.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
command -v pdftotext >/dev/null || { echo "SKIP: pdftotext is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The two fenced blocks after the README's marker line.
block() {
  awk -v want="$1" '
    /<!-- unattended example -->/ { armed = 1; next }
    armed && /^```/ { if (inside) { inside = 0; if (n == want) exit } else { ++n; inside = 1 }; next }
    armed && inside && n == want { print }' "$src/README.md"
}
setup=$(block 1)
crontab=$(block 2)
[ -n "$setup" ] || fail "no set-up block after the README's unattended example marker"
line=$(grep -E '^[0-9*]' <<<"$crontab" | head -n 1)
[ -n "$line" ] || fail "no crontab line in the README's example: $crontab"
echo "set-up: $setup"
echo "crontab: $line"

# The installation the example names, and the demo chain and menu database.
suite=$work/opt/hof-suite
mkdir -p "$suite/BIN" "$suite/DAT" "$suite/LOG" "$work/home" "$work/files"
cp "$build/HOF0318" "$suite/BIN/HOF0318"
"$build/tools/hof-menudb" --catalogue "$suite/BIN/IDMSG.MDB" >/dev/null
printf '[PARAM]\nCustName=說明範例餐飲\n' >"$suite/DAT/IDPARAM.INI"
user=$(grep -oE -- '--user [A-Za-z0-9_]+' <<<"$setup" | cut -d' ' -f2)
group=$(grep -oE -- '--group [A-Za-z0-9_]+' <<<"$setup" | cut -d' ' -f2)
apid=$(grep -oE -- '--apid [A-Za-z0-9_]+' <<<"$setup" | cut -d' ' -f2)
[ -n "$user" ] && [ -n "$group" ] && [ -n "$apid" ] || fail "the set-up block names no --user, --group and --apid"
"$build/tools/hof-menudb" --menu "$work/files/menu.db" --user "$user" --group "$group" --apid "$apid" \
  --prog HOF0318 >/dev/null
"$build/tools/hof-demodb" --sqlite "$work/files/chain.db" --stores 3 --items 20 --days 3 >/dev/null
printf 'Provider=SQLite;Data Source=%s\n' "$work/files/menu.db" >"$work/files/menu.connect"
printf 'Provider=SQLite;Data Source=%s\n' "$work/files/chain.db" >"$work/files/chain.connect"

# The set-up as printed, by the report user in the folder holding the two
# connection files, with this build's tools on the PATH.
(cd "$work/files" && env -i HOME="$work/home" LOGNAME=rpt PATH="$build/tools:/usr/bin:/bin" /bin/sh -ec "$setup") \
  || fail "the set-up block failed"
[ "$(stat -c %a "$work/home/.config/hof-suite/identity.ini")" = 600 ] || fail "identity.ini is not private"

# The crontab line: five time fields, then the command; cron turns "\%"
# into "%" and an unescaped "%" would end the command.
command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$line")
grep -qE '(^|[^\\])%' <<<"$command" && fail "the crontab line has an unescaped %: $command"
command=${command//\\%/%}
command=${command//\/opt\/hof-suite\//$work\/opt\/hof-suite\/}
status=0
(cd "$work/home" && env -i HOME="$work/home" LOGNAME=rpt SHELL=/bin/sh PATH=/usr/bin:/bin \
  /bin/sh -c "$command" >"$work/out" 2>"$work/err") || status=$?
cat "$work/out" "$work/err"
[ "$status" = 0 ] || fail "exit status $status"
[ ! -s "$work/err" ] || fail "the run wrote to stderr (cron would mail it): $(cat "$work/err")"
pdf=$work/home/reports/day-$(date -d yesterday +%Y%m%d).pdf
[ "$(head -c 5 "$pdf" 2>/dev/null)" = %PDF- ] || fail "no PDF at $pdf: $(ls -R "$work/home")"
text=$(pdftotext "$pdf" -)
grep -q 說明範例餐飲 <<<"$text" || fail "the PDF lacks the configured customer name"
grep -qF "$(date -d yesterday +%Y/%m/%d)" <<<"$text" || fail "the PDF is not yesterday's report: $text"
echo "README example ran: $(wc -c <"$pdf") bytes of PDF, nothing on stderr"
