#!/usr/bin/env bash
# Starts or stops the throwaway CUPS server that the printing tests use.
#   cups-test-server.sh start|stop DIR
# The server listens only on a private socket (no TCP port), keeps its
# configuration, spool, state and logs in DIR, and has one queue, HOFPDF, a
# cups-pdf printer that writes every job as a PDF file to DIR/out. "start"
# writes key=value lines to DIR/server.txt: server (the CUPS_SERVER value),
# printer, output and log.
#
# The cups-pdf backend reads its settings only from /etc/cups/cups-pdf.conf, so
# the server runs in a mount namespace of its own where DIR/etc is mounted over
# /etc/cups; nothing outside DIR changes and a system CUPS is never contacted.
#
# When user lp (the filters and the cups-pdf backend) cannot enter DIR (a
# checkout in a private folder, such as a clone in a mktemp -d folder), the
# server's files go to /tmp/hof-cups-HASH instead, HASH naming DIR; server.txt
# stays in DIR and names the real places.
#
# When this machine cannot run such a server (no cupsd or cups-pdf, not root,
# no mount namespaces) "start" says why in DIR/unavailable.txt and succeeds, so
# that the printing tests skip instead of failing.
set -euo pipefail
action=${1:-} dir=${2:-}
[ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
printer=HOFPDF
export PATH=$PATH:/usr/sbin:/sbin # cupsd and lpadmin
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
private=/tmp/hof-cups-$(printf '%s' "$(realpath -m "$dir")" | md5sum | cut -c1-16)
place=$dir
[ -d "$private" ] && place=$private

# The pid in cupsd.pid, when that process is still our cupsd.
running_pid() {
  local pid
  pid=$(cat "$place/cupsd.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] || return 1
  echo "$pid"
}

unavailable() {
  echo "$1" > "$dir/unavailable.txt"
  echo "CUPS test server not started: $1"
  exit 0
}

case "$action" in
start)
  "$0" stop "$dir" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] || unavailable "the private CUPS server needs root"
  command -v cupsd >/dev/null || unavailable "cupsd not installed (package cups)"
  if [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -f "$ppd" ]; then
    unavailable "cups-pdf not installed (package printer-driver-cups-pdf)"
  fi
  if ! command -v lpadmin >/dev/null || ! command -v lpstat >/dev/null; then
    unavailable "lpadmin/lpstat not installed (package cups-client)"
  fi
  [ -d /etc/cups ] || unavailable "/etc/cups missing"
  place=$dir
  if ! runuser -u lp -- test -x "$dir" 2>/dev/null; then
    place=$private
    rm -rf "$place"
    mkdir -p "$place"
    chmod 755 "$place"
  fi
  mkdir -p "$place/etc/ppd" "$place/etc/ssl" "$place/spool/tmp" "$place/state" "$place/cache" "$place/log" "$place/out"
  unshare -m --propagation private mount --bind "$place/etc" /etc/cups 2>"$place/log/unshare.err" ||
    unavailable "no private mount namespace: $(head -1 "$place/log/unshare.err")"

  # A socket path longer than sun_path allows goes to /tmp instead.
  socket=$place/cups.sock
  if [ ${#socket} -gt 100 ]; then
    socket=/tmp/hof-cups-$(printf '%s' "$dir" | md5sum | cut -c1-16).sock
  fi
  rm -f "$socket"

  cat > "$place/etc/cupsd.conf" <<EOF
Listen $socket
LogLevel info
WebInterface No
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat > "$place/etc/cups-files.conf" <<EOF
ServerRoot $place/etc
RequestRoot $place/spool
TempDir $place/spool/tmp
StateDir $place/state
CacheDir $place/cache
AccessLog $place/log/access_log
ErrorLog $place/log/error_log
PageLog $place/log/page_log
User lp
Group lp
SystemGroup root
EOF
  cat > "$place/etc/cups-pdf.conf" <<EOF
Out $place/out
AnonDirName $place/out
Spool $place/spool/cups-pdf
Log $place/log
Grp root
EOF
  cp /etc/cups/raw.types /etc/cups/raw.convs "$place/etc/" 2>/dev/null || true

  # Detached from the test run's pipes and process group; the pid is the
  # cupsd's own, as the shell execs it.
  # shellcheck disable=SC2016 # expanded by the inner shell
  setsid unshare -m --propagation private sh -c '
    echo $$ > "$1/cupsd.pid"
    mount --bind "$1/etc" /etc/cups || exit 1
    exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' sh "$place" \
    </dev/null >"$place/log/cupsd.out" 2>&1 &

  for _ in $(seq 1 100); do
    [ -S "$socket" ] && lpstat -h "$socket" -r >/dev/null 2>&1 && break
    sleep 0.2
  done
  if ! running_pid >/dev/null || ! lpstat -h "$socket" -r >/dev/null 2>&1; then
    echo "CUPS test server did not start; see $place/log" >&2
    cat "$place/log/cupsd.out" >&2 || true
    "$0" stop "$dir" >/dev/null 2>&1 || true
    exit 1
  fi
  # Through pdftocairo the printed text stays text, so the PDF can be read back.
  # A job that fails is dropped rather than left waiting on a stopped queue.
  lpadmin -h "$socket" -p "$printer" -E -v cups-pdf:/ -P "$ppd" \
    -o pdftops-renderer-default=pdftocairo -o printer-error-policy=abort-job \
    2>"$place/log/lpadmin.err" ||
    { cat "$place/log/lpadmin.err" >&2; "$0" stop "$dir" >/dev/null 2>&1; exit 1; }
  lpadmin -h "$socket" -d "$printer"
  printf 'server=%s\nprinter=%s\noutput=%s\nlog=%s\n' "$socket" "$printer" "$place/out" "$place/log" \
    > "$dir/server.txt"
  echo "CUPS test server on $socket, queue $printer writes to $place/out"
  ;;
stop)
  socket=$(sed -n 's/^server=//p' "$dir/server.txt" 2>/dev/null || true)
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      [ -d "/proc/$pid" ] || break
      sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  case "$socket" in /tmp/hof-cups-*.sock) rm -f "$socket" ;; esac
  rm -f "$dir/server.txt" "$place/cupsd.pid"
  rm -rf "$private"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
