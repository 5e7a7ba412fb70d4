#!/usr/bin/env bash
# A table in a shared folder, used from two computers: one folder shared by
# an ssh server on 127.0.0.1 and mounted twice with sshfs. The two mounts
# share neither caches nor locks, as two computers would not. The program of
# the first computer holds the table and keeps every save; the second is
# refused with a message naming the first and goes on with the table closed.
# Killed with SIGKILL, the first leaves its claim, which the second takes
# over once it is a minute old, and finds every save of the first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
for tool in sshfs ssh-keygen; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || { echo "SKIP: no sshd"; exit 77; }
[ -c /dev/fuse ] || { echo "SKIP: no FUSE"; exit 77; }
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

root=$(mktemp -d)
share=$root/share
first=$root/first
second=$root/second
mkdir "$share" "$first" "$second"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  for mount in "$first" "$second"; do
    fusermount3 -u "$mount" 2>/dev/null || fusermount -u "$mount" 2>/dev/null || umount "$mount" 2>/dev/null || true
  done
  [ -f "$root/sshd.pid" ] && kill "$(cat "$root/sshd.pid")" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

# An ssh server of our own, for our own key only.
ssh-keygen -q -t ed25519 -N '' -f "$root/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$root/user_key"
cp "$root/user_key.pub" "$root/authorized_keys"
[ "$(id -u)" -eq 0 ] && mkdir -p /run/sshd
started=
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 30000))
  cat >"$root/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $root/host_key
AuthorizedKeysFile $root/authorized_keys
PidFile $root/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
CONFIG
  "$sshd" -f "$root/sshd_config" -E "$root/sshd.log"
  if wait_for bash -c "exec 3<>/dev/tcp/127.0.0.1/$port"; then
    started=yes
    break
  fi
done
[ -n "$started" ] || fail "the ssh server did not start: $(cat "$root/sshd.log")"

mount_share() {
  sshfs -p "$port" -o IdentityFile="$root/user_key" -o StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$(id -un)@127.0.0.1:$share" "$1" ||
    fail "sshfs could not mount the share on $1"
}
mount_share "$first"
mount_share "$second"
[ "$(stat -f -c %t "$first")" = 65735546 ] || fail "$first is not a FUSE mount"

# The program and its table in the shared folder, as a team would keep them.
cp "$zorvane" "$share/zorvane"
"$notebin" create "$share/Notebin.DB" --samples >/dev/null

# Starts the program through one mount; sets $started_pid.
start_on() {
  (cd / && exec "$1/zorvane") >>"$root/zorvane.log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
}
# The program's visible windows named Zorvane: its main window, or an error box.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Zorvane$' 2>/dev/null; }
first_window_of() {
  timeout 30 bash -c "until [ -n \"\$(xdotool search --all --onlyvisible --pid $1 --name '^Zorvane\$' 2>/dev/null)\" ]; do sleep 0.1; done" ||
    fail "no window of process $1"
  windows_of "$1" | head -n 1
}
width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
refused_on_second() {
  start_on "$second"
  local box
  box=$(first_window_of "$started_pid")
  # The store's tests read the box's words; here it is the box that shows.
  [ "$(width_of "$box")" -lt 1000 ] || fail "the second computer opened the table: no error box"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  # It goes on with the table closed: its main window comes.
  wait_for bash -c "[ \"\$(xwininfo -id \$(xdotool search --all --onlyvisible --pid $started_pid --name '^Zorvane\$' | head -n 1) | awk '/Width:/ {print \$2}')\" = 1024 ]" ||
    fail "the refused program showed no main window"
  refusals=$((refusals + 1))
}
on_first() { sqlite3 -cmd '.timeout 5000' "$first/Notebin.DB" "$1"; }
on_second() { sqlite3 -cmd '.timeout 5000' "$second/Notebin.DB" "$1"; }

refusals=0
start_on "$first"
holder=$started_pid
window=$(first_window_of "$holder")
[ "$(width_of "$window")" = 1024 ] || fail "the first computer did not open the table"
[ -f "$share/Notebin.DB.claim" ] || fail "no claim beside the table"

refused_on_second
kill -9 "$started_pid"

# Saves on the first computer, each a topic of its own.
saves=4
for i in $(seq 1 "$saves"); do
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+n
  xdotool key alt+p
  xdotool type --delay 20 "shared save $i"
  xdotool key ctrl+s
  wait_for bash -c "[ \"\$(sqlite3 -cmd '.timeout 5000' '$first/Notebin.DB' \"SELECT count(*) FROM Notebin WHERE Topic = 'SHARED SAVE $i'\")\" = 1 ]" ||
    fail "save $i not stored"
  # A second computer tries its luck between the saves.
  if [ "$i" -eq 2 ]; then
    refused_on_second
    kill -9 "$started_pid"
  fi
done

# The holder dies without a word; its claim stays until stale.
kill -9 "$holder"
killed=$(date +%s)
refused_on_second
kill -9 "$started_pid"
until [ $(($(date +%s) - killed)) -ge 62 ]; do sleep 1; done

start_on "$second"
taker=$started_pid
window=$(first_window_of "$taker")
[ "$(width_of "$window")" = 1024 ] || fail "the stale claim was not taken over"
kept=$(on_second "SELECT count(*) FROM Notebin WHERE Topic LIKE 'SHARED SAVE %'")
[ "$kept" = "$saves" ] || fail "the second computer finds $kept of $saves saves"
xdotool windowfocus --sync "$window"
xdotool key ctrl+n
xdotool key alt+p
xdotool type --delay 20 "taken over"
xdotool key ctrl+s
wait_for bash -c "[ \"\$(sqlite3 -cmd '.timeout 5000' '$second/Notebin.DB' \"SELECT count(*) FROM Notebin WHERE Topic = 'TAKEN OVER'\")\" = 1 ]" ||
  fail "the second computer's save was not stored"
grep -q "$(hostname)" "$share/Notebin.DB.claim" || fail "the claim does not name the new holder"
echo "two computers: $saves saves tried and $kept kept on the first, $refusals refusals shown on the second"
