#!/usr/bin/env bash
# The program started from its table's folder, after its save dialog has been
# shown there and files there changed: two saves of the body, with another
# process reading the table between them, must both survive a kill -9.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

start_program_on_samples "$zorvane" "$notebin" in-table-folder
cd "$work"

shown() { xdotool search --onlyvisible --name "^$1\$"; }
# The error box shares the main window's caption.
error_box_shown() { shown Zorvane | grep -qvx "$window"; }
# Another process, as a user's SQLite tool would be.
reader() { sqlite3 -cmd '.timeout 5000' Notebin.DB "$1"; }

# The table is not read to learn that a save is done: a save lost this way is
# hidden from other processes too. Keys are handled in order and a save is
# synchronous, so the search dialog opened by the next key shows the save was
# handled; a failed save's error box would take that key instead.
save_and_see_it_handled() {
  xdotool key ctrl+s
  xdotool key alt+s
  if ! wait_for shown "SQL Search"; then
    error_box_shown && fail "saving $1 raised an error box"
    fail "no search dialog after saving $1"
  fi
  focus_on "$(shown "SQL Search" | tail -n 1)"
  xdotool key Escape
  wait_for not_shown "SQL Search" || fail "search dialog still open"
  focus_on "$window"
}

# The save dialog's file model keeps watching the folder it was shown in.
xdotool key alt+f
xdotool key e
wait_for shown "Save technote" || fail "no save dialog"
focus_on "$(shown "Save technote" | tail -n 1)"
xdotool key Escape
wait_for not_shown "Save technote" || fail "save dialog still open"
focus_on "$window"

echo one >notes.txt
mkdir drafts
echo two >drafts/draft.txt
mv notes.txt notes-old.txt

token1=FIRSTSAVE$RANDOM$RANDOM
token2=SECONDSAVE$RANDOM$RANDOM

# The body of the first technote: TechNote page, Alt+E to the body, its end.
xdotool key ctrl+Tab
xdotool key alt+e
xdotool key ctrl+End
xdotool type --delay 20 " $token1"
save_and_see_it_handled "$token1"

seen=$(reader "SELECT count(*) FROM Notebin WHERE instr(Technote, '$token1') > 0")

echo three >>notes-old.txt
rm -r drafts

xdotool type --delay 20 " $token2"
save_and_see_it_handled "$token2"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true

[ "$seen" = 1 ] || fail "the other process did not see the first save ($seen)"
[ "$(reader "SELECT count(*) FROM Notebin WHERE instr(Technote, '$token1') > 0")" = 1 ] ||
  fail "first save lost at kill -9"
[ "$(reader "SELECT count(*) FROM Notebin WHERE instr(Technote, '$token2') > 0")" = 1 ] ||
  fail "second save, made after another process read the table, lost at kill -9"
[ "$(reader 'PRAGMA integrity_check')" = ok ] || fail "table damaged"
echo "1 passed, 0 failed"
