#!/usr/bin/env bash
# Runs a test program against a real print spooler: a private CUPS server
# (browsing off, listening on a socket of its own) with a cups-pdf queue as
# the default printer. The program finds the queue's PDFs in $ZORVANE_PDF_DIR.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: starting a CUPS server and its PDF backend needs root"
  exit 77
fi
command -v cupsd >/dev/null || { echo "FAIL: cupsd is not installed" >&2; exit 1; }

queue=zorvanetest$$
work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work"/{conf,spool,cache,state,log,tmp,pdf}
chmod 1777 "$work/tmp" "$work/pdf"
backend_conf=/etc/cups/cups-pdf-$queue.conf
cupsd_pid=

stop() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null || true
  rm -f "$backend_conf"
  rm -rf "$work"
}
trap stop EXIT

cat >"$work/conf/cupsd.conf" <<CONF
Listen $work/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  # Tests read back the names their jobs reached the spooler under.
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
TempDir $work/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
Group lp
SystemGroup root
CONF
# cups-pdf reads the settings of queue "cups-pdf:/NAME" from cups-pdf-NAME.conf.
printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 1\n' "$work/pdf" "$work/pdf" >"$backend_conf"

cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
for _ in $(seq 50); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
# Adds a PDF queue named $1 writing into the same folder, for tests that
# remove a queue of their own or make it refuse jobs. Other renderers garble the text of the PDF.
cat >"$work/add-pdf-queue" <<SCRIPT
#!/usr/bin/env bash
exec lpadmin -p "\$1" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \\
  -o pdftops-renderer-default=pdftocairo 2>/dev/null
SCRIPT
chmod 755 "$work/add-pdf-queue"
"$work/add-pdf-queue" "$queue"
lpadmin -d "$queue"

export ZORVANE_PDF_DIR=$work/pdf
export ZORVANE_ADD_PDF_QUEUE=$work/add-pdf-queue
# The server's address for IPP tools: its socket's path as an escaped host name.
export ZORVANE_SPOOLER_URI="ipp://${CUPS_SERVER//\//%2F}"
"$@"
