#!/usr/bin/env bash
# A team's library on a PostgreSQL server of the test's own (a Unix socket
# only), used by three real programs standing for three computers, each in a
# folder of its own with its Notebin.server and its own role. Every save
# reaches the server; a record one program edits is refused to another; a
# program killed in the middle of an edit leaves no lock behind; a server
# restart in the middle of an edit keeps the typed text, and the next save
# goes through. What the other programs show (read through the accessibility
# bus) follows every save and delete within two ticks of their clocks.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$(pg_config --bindir 2>/dev/null || true)
[ -x "$bin/initdb" ] || { echo "SKIP: PostgreSQL's server programs are not installed"; exit 77; }
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "SKIP: run as root, and no postgres user to run the server as"; exit 77; }
  as_server=(runuser -u postgres --)
fi
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
run_in_x_server 1024x768 "$0" "$@"
# A session bus of its own, on which the programs' accessibility bus starts.
if [ -z "${ZORVANE_E2E_IN_DBUS:-}" ]; then
  export ZORVANE_E2E_IN_DBUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The accessibility bus and its registry up before any program starts, for each to join.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' 2>/dev/null
zorvane=$1
notebin=$2

root=$(mktemp -d)
[ ${#as_server[@]} -gt 0 ] && chown postgres "$root"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  "${as_server[@]}" "$bin/pg_ctl" --pgdata="$root/data" --mode=immediate stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

# The server, its database and the team: three people in a group role.
echo "superuser password" >"$root/pw"
"${as_server[@]}" "$bin/initdb" --pgdata="$root/data" --username=admin --pwfile="$root/pw" --auth=scram-sha-256 \
  --encoding=UTF8 --locale=C.UTF-8 --no-sync >/dev/null
export PGPASSFILE=$root/pgpass
echo "*:*:*:admin:superuser password" >"$PGPASSFILE"
chmod 600 "$PGPASSFILE"
start_server() {
  "${as_server[@]}" "$bin/pg_ctl" --pgdata="$root/data" --log="$root/server.log" --wait \
    --options="-c listen_addresses='' -k $root" start >/dev/null
}
start_server
admin() { psql --no-psqlrc --quiet --set=ON_ERROR_STOP=1 --dbname="host=$root dbname=${2:-notebin} user=admin" --command="$1"; }
admin "CREATE DATABASE notebin" postgres
admin "CREATE EXTENSION pg_trgm; CREATE ROLE team"
people=(alice bob carol)
for person in "${people[@]}"; do
  admin "CREATE ROLE $person LOGIN PASSWORD '$person password' IN ROLE team"
  echo "*:*:*:$person:$person password" >>"$PGPASSFILE"
done
mkdir "$root/admin"
echo "host=$root dbname=notebin user=admin" >"$root/admin/Notebin.server"
made=$("$notebin" create "$root/admin/Notebin.server" --samples)
grants=$(printf '%s\n' "$made" | sed -n 's/^  \(GRANT .*\) TO ROLE;$/\1 TO team;/p')
[ -n "$grants" ] || fail "notebin create printed no rights: $made"
admin "$grants"
server_value() { psql --no-psqlrc -At --dbname="host=$root dbname=notebin user=admin" --command="$1"; }
server_is() { [ "$(server_value "$1")" = "$2" ]; }

# Each computer: the program and its Notebin.server in a folder of its own.
declare -A pid_of window_of
width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
windows_named_zorvane() { xdotool search --all --onlyvisible --pid "$1" --name '^Zorvane$' 2>/dev/null || true; }
main_window() {
  local window
  for window in $(windows_named_zorvane "$1"); do
    [ "$(width_of "$window")" = 1024 ] && { echo "$window"; return 0; }
  done
  return 1
}
# An error box of the program: a smaller window with the program's caption.
error_box() {
  local window
  for window in $(windows_named_zorvane "$1"); do
    [ "$(width_of "$window")" -lt 1000 ] && { echo "$window"; return 0; }
  done
  return 1
}
start_computer() {
  local person=$1
  mkdir -p "$root/$person"
  cp "$zorvane" "$root/$person/zorvane"
  echo "host=$root dbname=notebin user=$person" >"$root/$person/Notebin.server"
  (cd / && exec "$root/$person/zorvane") >>"$root/$person.log" 2>&1 &
  pid_of[$person]=$!
  pids+=("$!")
  wait_for main_window "${pid_of[$person]}" || fail "$person's program showed no main window: $(cat "$root/$person.log")"
  window_of[$person]=$(main_window "${pid_of[$person]}")
}
for person in "${people[@]}"; do start_computer "$person"; done

# What a program shows: line 1 its technote count, 2 its clock in seconds, 3 its Topic box.
shown() { /usr/bin/python3 "$here/shown.py" "${pid_of[$1]}" "${@:2}" 2>/dev/null; }
# The clock as the programs show it, in seconds since midnight.
wall_clock() { date +%H:%M:%S | awk -F: '{print $1 * 3600 + $2 * 60 + $3}'; }
seen=0
# After a change the server holds: each program named shows it (line $1 is
# $2) by its second tick, as its own clock tells, read as it changes.
others_see() {
  local line=$1 want=$2 since person shown_at
  shift 2
  since=$(wall_clock)
  declare -A watch
  for person in "$@"; do
    shown "$person" "$line" "$want" >"$root/watch.$person" &
    watch[$person]=$!
  done
  for person in "$@"; do
    wait "${watch[$person]}" || fail "$person's program never showed '$want' (line $line)"
    shown_at=$(cat "$root/watch.$person")
    [ $((shown_at - since)) -le 2 ] || fail "$person's program showed '$want' $((shown_at - since)) ticks after the change"
    seen=$((seen + 1))
  done
}

# Alice and Bob on the first record, where every program starts: whoever
# edits first holds it.
first_id=$(server_value "SELECT min(id) FROM notebin")
first_topic=$(server_value "SELECT topic FROM notebin WHERE id = $first_id")
# Types at the end of the Topic box; the TechNote page first when asked
# (programs start on the grid's page).
type_into_topic() {
  xdotool windowfocus --sync "${window_of[$1]}"
  [ "${3:-}" = from-grid ] && xdotool key ctrl+Tab
  xdotool key alt+p End
  xdotool type --delay 20 "$2"
}
type_into_topic alice " A" from-grid
type_into_topic bob " B" from-grid
wait_for error_box "${pid_of[bob]}" || fail "Bob could edit the record Alice edits"
refusals=1
xdotool windowfocus --sync "$(error_box "${pid_of[bob]}")"
xdotool key Return
wait_for bash -c "! { $(declare -f error_box windows_named_zorvane width_of); error_box ${pid_of[bob]}; }" ||
  fail "the refusal stayed on screen"

# Alice's computer dies in the middle of her edit: her lock goes with it.
kill -9 "${pid_of[alice]}"
type_into_topic bob " B"
xdotool key ctrl+s
wait_for server_is "SELECT topic FROM notebin WHERE id = $first_id" "$first_topic B" ||
  fail "Bob could not save the record Alice's killed program had locked: $(server_value "SELECT topic FROM notebin WHERE id = $first_id")"
error_box "${pid_of[bob]}" >/dev/null && fail "Bob's save showed an error"
others_see 3 "$first_topic B" carol
start_computer alice

# Saves from every computer, each a technote of its own.
for person in "${people[@]}"; do
  xdotool windowfocus --sync "${window_of[$person]}"
  xdotool key ctrl+n
  xdotool key alt+p
  xdotool type --delay 20 "saved by $person"
  xdotool key ctrl+s
  wait_for server_is "SELECT count(*) FROM notebin WHERE topic = 'SAVED BY ${person^^}'" 1 ||
    fail "$person's save did not reach the server"
  others_see 1 "$(server_value "SELECT count(*) FROM notebin")" $(printf '%s\n' "${people[@]}" | grep -vx "$person")
done
saves=$(server_value "SELECT count(*) FROM notebin WHERE topic LIKE 'SAVED BY %'")

# Alice deletes the technote she saved, the one her window shows.
confirm_box() { xdotool search --all --onlyvisible --pid "$1" --name '^Confirm$' 2>/dev/null | head -1 | grep .; }
xdotool windowfocus --sync "${window_of[alice]}"
xdotool key ctrl+d
wait_for confirm_box "${pid_of[alice]}" || fail "Alice's delete asked nothing"
xdotool windowfocus --sync "$(confirm_box "${pid_of[alice]}")"
xdotool key Return
wait_for server_is "SELECT count(*) FROM notebin WHERE topic = 'SAVED BY ALICE'" 0 || fail "Alice's delete did not reach the server"
others_see 1 "$(server_value "SELECT count(*) FROM notebin")" bob carol

# The server restarts while Carol edits: what she typed stays, and her next save goes through.
last_id=$(server_value "SELECT id FROM notebin WHERE topic = 'SAVED BY CAROL'")
type_into_topic carol " AFTER"
"${as_server[@]}" "$bin/pg_ctl" --pgdata="$root/data" --mode=fast --wait stop >/dev/null
xdotool key ctrl+s
wait_for error_box "${pid_of[carol]}" || fail "Carol's save with the server away showed no error"
start_server
# The save's box, and the tick's if a tick found the server away meanwhile:
# each failure is told once, so two boxes at most.
for box in 1 2; do
  window=$(error_box "${pid_of[carol]}") || break
  xdotool windowfocus --sync "$window"
  xdotool key Return
  wait_for bash -c "! xwininfo -id $window 2>/dev/null | grep -q IsViewable" || fail "an error box stayed on screen"
done
wait_for bash -c "! { $(declare -f error_box windows_named_zorvane width_of); error_box ${pid_of[carol]}; }" ||
  fail "more than two error boxes: the failure was told more than once"
xdotool windowfocus --sync "${window_of[carol]}"
xdotool key ctrl+s
wait_for server_is "SELECT topic FROM notebin WHERE id = $last_id" "SAVED BY CAROL AFTER" ||
  fail "Carol's typed text was not saved after the restart: $(server_value "SELECT topic FROM notebin WHERE id = $last_id")"

echo "three computers on one server: $saves of 3 saves kept, $refusals lock refusal shown, the killed program's lock freed, a save across a server restart kept, $seen changes seen by the other programs within two ticks"
