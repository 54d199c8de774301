#!/usr/bin/env bash
# The Debian package's life on an office machine: installed with dpkg into a
# temporary root (maintainer scripts run chrootless, as on the real root),
# the installed program run as root and as an ordinary user at its real
# paths (the temporary /opt and /var/opt are mounted there in a private
# mount namespace, so the machine's own folders are never touched), then
# purged: dpkg must not warn, and nothing the package or the program wrote
# may be left.
#   deb_install_purge.sh BUILD_DIR
set -euo pipefail
build=$1
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root for dpkg --root and the mount namespace"; exit 77; }
for tool in cpack dpkg unshare setpriv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
unshare -m --propagation private true 2>/dev/null || { echo "SKIP: no private mount namespace here"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/hof0318_*_amd64.deb)

# A root as Debian's base-files leaves it: /opt and /var/opt exist and
# belong to no package; another vendor's program lives there too.
root=$work/root
mkdir -p "$root/opt/other" "$root/var/opt/other" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/opt/other/program" "$root/var/opt/other/data"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkgr() { dpkg --root="$root" --log="$work/dpkg.log" --force-script-chrootless --force-bad-path --force-depends "$@"; }
dpkgr -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i"; }
[ -d "$root/var/opt/hof-suite/LOG" ] || fail "postinst made no /var/opt/hof-suite/LOG"
[ "$(readlink "$root/opt/hof-suite/LOG")" = /var/opt/hof-suite/LOG ] || fail "LOG is not the link to /var/opt"

# The runs, at the installed paths. Root writes the installation's logs (a
# connection that fails leaves its error log record); the user, who may not
# write there, gets a report and keeps its logs in its own state folder.
mkdir -p "$work/roothome" "$work/userhome"
chown nobody:nogroup "$work/userhome"
cat >"$work/runs.sh" <<RUNS
set -eu
mount --bind "$root/opt" /opt
mount --bind "$root/var/opt" /var/opt
bin=$root/usr/bin
export LC_ALL=C.UTF-8 PATH=/usr/bin:/bin
export HOME=$work/roothome
\$bin/hof-demodb --sqlite $work/chain.db --stores 3 --items 15 --days 2 >/dev/null
\$bin/hof-menudb --menu $work/menu.db --user CLERK --group STORE --apid ZM --prog HOF0318 >/dev/null
chmod 644 $work/chain.db $work/menu.db
status=0
/opt/hof-suite/BIN/HOF0318 --batch single-day --stores all --types all --apid ZM --user CLERK --group STORE \
  --menu-connect "Provider=SQLite;Data Source=$work/menu.db" \
  --connect "Provider=SQLite;Data Source=$work/missing/chain.db" --pdf $work/root.pdf >/dev/null 2>&1 || status=\$?
[ "\$status" = 1 ] || { echo "root run: exit \$status, expected 1"; exit 1; }
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=$work/userhome sh -euc '
  '\$bin'/hof-identity --user CLERK --group STORE --apid ZM --menu-connect "Provider=SQLite;Data Source=$work/menu.db" >/dev/null
  echo "Provider=SQLite;Data Source=$work/chain.db" | '\$bin'/hof-setting ID_KIT ADOCntStr ZM -
  /opt/hof-suite/BIN/HOF0318 --batch single-day --stores all --types all --pdf $work/userhome/day.pdf'
RUNS
unshare -m --propagation private sh "$work/runs.sh" >"$work/runs.log" 2>&1 || { cat "$work/runs.log"; fail "the runs"; }
cat "$work/runs.log"
[ -s "$root/var/opt/hof-suite/LOG/HOF0318.ERR" ] || fail "root's run left no error log in /var/opt/hof-suite/LOG"
[ "$(head -c 5 "$work/userhome/day.pdf")" = %PDF- ] || fail "the user's run wrote no PDF"

dpkgr --purge hof0318 >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
cat "$work/purge.log"
grep -i 'warning' "$work/purge.log" && fail "dpkg warned while purging"
left=$(cd "$root" && find . -mindepth 1 ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*' ! -path ./var/lib \
  ! -path ./var ! -path ./opt ! -path ./var/opt ! -path './opt/other*' ! -path './var/opt/other*' | sort)
[ -z "$left" ] || fail "left after purge: $left"
[ -f "$root/opt/other/program" ] && [ -f "$root/var/opt/other/data" ] || fail "the other vendor's files are gone"
echo "installed, ran as root and as nobody, purged: nothing left"
