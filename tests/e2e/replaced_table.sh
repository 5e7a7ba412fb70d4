#!/usr/bin/env bash
# The table file replaced while the program runs, with real renames: a
# backup put back while browsing, then another program writing the new
# file, then a backup put back while a technote is being edited. The
# program goes over to the file at the path, stores nothing there without a
# word, and no search waits on the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

start_program_on_samples "$zorvane" "$notebin"
cd "$work"

shown() { xdotool search --onlyvisible --name "^$1\$"; }
# The error box shares the main window's caption.
error_box() { shown Zorvane | grep -vx "$window"; }
reader() { sqlite3 -cmd '.timeout 5000' Notebin.DB "$1"; }
# The program lets go of a replaced file at its next tick, leaving the log
# beside it empty, so that no program applies it to the file now in its place.
log_emptied() { [ ! -s Notebin.DB-wal ]; }
stored() { [ "$(reader "SELECT count(*) FROM Notebin WHERE Topic = '$1'")" = "${2:-1}" ]; }
new_technote() {
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+n
  xdotool key alt+p
  xdotool type --delay 20 "$1"
  xdotool key ctrl+s
}

# A backup, then a save the backup does not hold, then the backup put back.
"$notebin" backup Notebin.DB backup-1.DB >/dev/null
new_technote "before the rename"
wait_for stored "BEFORE THE RENAME" || fail "the first save was not stored"
[ -s Notebin.DB-wal ] || fail "the save left nothing in the log"
mv backup-1.DB Notebin.DB
wait_for log_emptied || fail "the program did not let go of the replaced file"
new_technote "after the rename"
wait_for stored "AFTER THE RENAME" || fail "a save after the rename did not reach the file at the path"
stored "BEFORE THE RENAME" 0 || fail "the replaced file's log came into the file at the path"
[ "$(reader 'PRAGMA integrity_check')" = ok ] || fail "the file at the path is damaged"

# Another program writes the file now at the path and closes it; a search
# then shows its result at once.
"$notebin" backup Notebin.DB backup-2.DB >/dev/null
[ -s Notebin.DB-wal ] || fail "the save left nothing in the log"
mv backup-2.DB Notebin.DB
wait_for log_emptied || fail "the program did not let go of the replaced file"
reader "INSERT INTO Notebin (Topic) VALUES ('WRITTEN BY ANOTHER PROGRAM ZQX')"
xdotool windowfocus --sync "$window"
xdotool key alt+s
wait_for shown "SQL Search" || fail "no search dialog"
xdotool windowfocus --sync "$(shown "SQL Search" | tail -n 1)"
xdotool type --delay 20 'zqx'
xdotool key Return
wait_for shown 'Search Result - 1 Technote\(s\) found' || fail "the search showed no result in ten seconds"
xdotool windowfocus --sync "$(shown 'Search Result - .*' | tail -n 1)"
xdotool key Escape
wait_for not_shown "SQL Search" || fail "the search dialog stayed"

# A backup of the table as it is, put back while its last technote is being
# edited: the user is told at the next tick, and the typed text is saved
# into the file at the path once the user saves.
"$notebin" backup Notebin.DB backup-3.DB >/dev/null
xdotool windowfocus --sync "$window"
xdotool key alt+p  # the TechNote page shows since the new technote
xdotool key End
xdotool type --delay 20 ' typed'
mv backup-3.DB Notebin.DB
wait_for error_box || fail "the user was not told that the table file was replaced"
xdotool windowfocus --sync "$(error_box | tail -n 1)"
xdotool key Return
wait_for bash -c "! xdotool search --onlyvisible --name '^Zorvane\$' | grep -vx '$window'" || fail "the error box stayed"
stored "AFTER THE RENAME TYPED" 0 || fail "the edit was stored without a word"
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
wait_for stored "AFTER THE RENAME TYPED" || fail "the typed text was not saved into the file at the path"
[ "$(reader 'PRAGMA integrity_check')" = ok ] || fail "the file at the path is damaged"
echo "1 passed, 0 failed"
