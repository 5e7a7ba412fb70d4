#!/usr/bin/env bash
# The program started from its table's folder, after its save dialog has been
# shown there and files there changed: two saves of the body, with another
# process reading the table between them, must both survive a kill -9.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
# Without -noreset the X server resets when the program is killed, its last
# client, and signals xvfb-run; landing during xvfb-run's clean-up, that makes
# it exit with 5 and leave the server running.
if [ -z "${ZORVANE_E2E_IN_X:-}" ]; then
  export ZORVANE_E2E_IN_X=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
zorvane=$1
notebin=$2

work=$(mktemp -d)
pid=
trap 'kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$zorvane" "$work/zorvane"
"$notebin" create "$work/Notebin.DB" --samples >/dev/null
cd "$work"
./zorvane >zorvane.log 2>&1 &
pid=$!
# Found only once mapped: focusing a window not yet shown is an X error.
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zorvane$' | head -n 1) || fail "no main window"
xdotool windowfocus --sync "$window"

shown() { xdotool search --onlyvisible --name "^$1\$"; }
not_shown() { ! xdotool search --onlyvisible --name "^$1\$"; }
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
  xdotool windowfocus --sync "$(shown "SQL Search" | tail -n 1)"
  xdotool key Escape
  wait_for not_shown "SQL Search" || fail "search dialog still open"
  xdotool windowfocus --sync "$window"
}

# The save dialog's file model keeps watching the folder it was shown in.
xdotool key alt+f
xdotool key e
wait_for shown "Save technote" || fail "no save dialog"
xdotool windowfocus --sync "$(shown "Save technote" | tail -n 1)"
xdotool key Escape
wait_for not_shown "Save technote" || fail "save dialog still open"
xdotool windowfocus --sync "$window"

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
pid=

[ "$seen" = 1 ] || fail "the other process did not see the first save ($seen)"
[ "$(reader "SELECT count(*) FROM Notebin WHERE instr(Technote, '$token1') > 0")" = 1 ] ||
  fail "first save lost at kill -9"
[ "$(reader "SELECT count(*) FROM Notebin WHERE instr(Technote, '$token2') > 0")" = 1 ] ||
  fail "second save, made after another process read the table, lost at kill -9"
[ "$(reader 'PRAGMA integrity_check')" = ok ] || fail "table damaged"
echo "1 passed, 0 failed"
