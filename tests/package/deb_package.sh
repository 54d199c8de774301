#!/usr/bin/env bash
# Builds the Debian package from this build's binaries (cpack, no rebuild),
# checks what a user and dpkg see of it, unpacks it into a temporary root
# with dpkg-deb -x and runs the unpacked program's batch mode there on a
# demo chain made by the unpacked tools.
#   deb_package.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg-deb pdftotext; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/pkg/hof0318_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one hof0318_<version>_amd64.deb, got: ${debs[*]}"
deb=${debs[0]}

# Run-time pieces beside what the binaries link.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc fonts-arphic-uming \
         qt6-translations-l10n libpq5 libgsf-1-114 libxlsxwriter4; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
dpkg-deb -e "$deb" "$work/control"
[ "$(cat "$work/control/conffiles")" = /etc/hof-suite/IDPARAM.INI ] || fail "conffiles: $(cat "$work/control/conffiles")"

root=$work/root
dpkg-deb -x "$deb" "$root"
suite=$root/opt/hof-suite
for f in BIN/HOF0318 BIN/IDMSG.MDB; do [ -f "$suite/$f" ] || fail "missing /opt/hof-suite/$f"; done
[ "$(readlink "$suite/LOG")" = /var/opt/hof-suite/LOG ] || fail "LOG is not the link to /var/opt/hof-suite/LOG"
# /opt belongs to the system: dpkg would try to remove it with the package.
listed=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
grep -qx './opt/' <<<"$listed" && fail "the package lists /opt itself"
grep -qx './opt/hof-suite/' <<<"$listed" || fail "the package does not list /opt/hof-suite: $listed"
for script in postinst postrm; do [ -x "$work/control/$script" ] || fail "no $script"; done
[ "$(readlink "$suite/DAT/IDPARAM.INI")" = /etc/hof-suite/IDPARAM.INI ] || fail "DAT/IDPARAM.INI is not the link to /etc"
[ "$(readlink "$root/usr/bin/HOF0318")" = /opt/hof-suite/BIN/HOF0318 ] || fail "/usr/bin/HOF0318 is not the link"
for t in hof-setting hof-identity hof-menudb hof-demodb; do
  [ -x "$root/usr/bin/$t" ] || fail "missing /usr/bin/$t"
done
for b in "$suite/BIN/HOF0318" "$root"/usr/bin/hof-*; do
  if readelf -S "$b" | grep -qE '\.(symtab|debug_info)'; then fail "not stripped: $b"; fi
done
for page in HOF0318 hof-setting hof-identity hof-menudb hof-demodb; do
  [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "missing manual page $page(1)"
done
desktop=$root/usr/share/applications/hof0318.desktop
grep -qx 'Name=分店產銷存日報表(預製生產)' "$desktop" || fail "desktop entry name"
grep -qx 'Exec=/opt/hof-suite/BIN/HOF0318' "$desktop" || fail "desktop entry command"
[ -f "$root/usr/share/icons/hicolor/64x64/apps/hof0318.png" ] || fail "missing icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: desktop entry checked by its lines only"
fi
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian reports errors"
else
  echo "lintian not installed: not run"
fi

# The unpacked program reads the unpacked configuration, as the installed
# one reads /etc's.
ln -sfn "$root/etc/hof-suite/IDPARAM.INI" "$suite/DAT/IDPARAM.INI"
sed -i 's/^CustName=$/CustName=包裝測試餐飲/' "$root/etc/hof-suite/IDPARAM.INI"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$work/out"
"$root/usr/bin/hof-demodb" --sqlite "$work/chain.db" --stores 4 --items 30 --days 3 >/dev/null
"$root/usr/bin/hof-menudb" --menu "$work/menu.db" --user DEMO --group HQ --apid ZM --prog HOF0318 >/dev/null
# A crontab-style run: no menu program, no hand-over value but the
# application id; the connections come from files only their owner reads.
"$root/usr/bin/hof-setting" SYS ID APID ZM
printf 'Provider=SQLite;Data Source=%s' "$work/chain.db" >"$work/chain.connect"
printf 'Provider=SQLite;Data Source=%s' "$work/menu.db" >"$work/menu.connect"
chmod 600 "$work/chain.connect" "$work/menu.connect"
"$suite/BIN/HOF0318" --batch single-day --stores all --types all --user DEMO --group HQ \
  --menu-connect-file "$work/menu.connect" --connect-file "$work/chain.connect" \
  --pdf "$work/out/day.pdf" --csv "$work/out/day.csv" || fail "batch run exit status $?"
[ "$(head -c 5 "$work/out/day.pdf")" = %PDF- ] || fail "no PDF written"
[ -s "$work/out/day.csv" ] || fail "no CSV written"
text=$(pdftotext "$work/out/day.pdf" -)
grep -q 包裝測試餐飲 <<<"$text" || fail "the PDF lacks the configured customer name"
grep -q '分店進銷存日報表' <<<"$text" || fail "the PDF lacks the report title"
echo "package $(basename "$deb") unpacked and ran: $(wc -c <"$work/out/day.pdf") bytes of PDF"
