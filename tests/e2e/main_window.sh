#!/usr/bin/env bash
# The built program in a real X server, under a window manager when
# ZORVANE_E2E_WM names one: it starts at the screen's size, takes
# typing into the TechNote page, stores it when the grid moves on, adds, saves,
# steps through and deletes technotes, asks before closing and ends with 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

start_program_on_samples "$zorvane" "$notebin"

[ "$(frame_geometry "$window")" = "0 0 1024 738" ] || fail "window's frame at $(frame_geometry "$window") (x y width height)"

# To the TechNote page, Alt+P to the topic, type; back to the grid and down a row.
xdotool key ctrl+Tab
xdotool key alt+p
xdotool type --delay 30 'e2e '
xdotool key ctrl+Tab
xdotool key Down
wait_for table_is "$work" 'SELECT Topic FROM Notebin WHERE Id = 1' "E2E " ||
  fail "typed topic not stored: $(table_value "$work" 'SELECT Topic FROM Notebin WHERE Id = 1')"

# Tab at the grid's last cell and Shift+Tab at its first keep the focus in the
# grid: Ctrl+Home goes to the first technote, Down to the second.
xdotool key ctrl+End End Tab ctrl+Home Home shift+Tab Down
xdotool key ctrl+Tab
xdotool key alt+p
xdotool type --delay 30 'tab '
xdotool key ctrl+Tab
xdotool key Down
wait_for table_is "$work" "SELECT Id FROM Notebin WHERE Topic LIKE 'TAB %'" 2 ||
  fail "the focus left the grid at its ends: typed into technote $(table_value "$work" "SELECT Id FROM Notebin WHERE Topic LIKE 'TAB %'")"

# A new technote with a category and a version, saved.
xdotool key ctrl+n
xdotool type --delay 30 'zz new note'
xdotool key alt+c
xdotool type --delay 30 'DATABASE'
xdotool key alt+v
xdotool type --delay 30 'All'
xdotool key ctrl+s
wait_for table_is "$work" "SELECT Category || '|' || DelphiVersion FROM Notebin WHERE Topic = 'ZZ NEW NOTE'" "DATABASE|All" ||
  fail "new technote not saved"

# Previous from the new (last) technote, change its topic, Next stores it.
xdotool mousemove --window "$window" 274 33 click 1
xdotool key alt+p
xdotool type --delay 30 'previous'
xdotool mousemove --window "$window" 299 33 click 1
wait_for table_is "$work" 'SELECT Topic FROM Notebin WHERE Id = 48' "PREVIOUS" ||
  fail "Previous or Next did not move: $(table_value "$work" 'SELECT Topic FROM Notebin WHERE Id = 48')"

# Delete the new technote after confirming.
xdotool key ctrl+d
focus_window_named Confirm
expect_centred "$(xdotool getwindowfocus)"
xdotool key Return
wait_for table_is "$work" 'SELECT count(*) FROM Notebin' 48 || fail "technote not deleted"
[ "$(table_value "$work" "SELECT count(*) FROM Notebin WHERE Topic = 'ZZ NEW NOTE'")" = 0 ] ||
  fail "deleted the wrong technote"
focus_on "$window"

# Search the topics: the result window names the number found; Escape closes it and the dialog.
xdotool key alt+s
focus_window_named "SQL Search"
xdotool type --delay 30 'tquery'
xdotool key Return
focus_window_named 'Search Result - 1 Technote\(s\) found'
xdotool key Escape
wait_for not_shown "SQL Search" || fail "search dialog still open"
focus_on "$window"

# Extract the current technote to a new file through the save dialog.
xdotool key alt+f
xdotool key e
focus_window_named "Save technote"
xdotool type --delay 10 "$work/extracted"
xdotool key Return
# The question before creating the file has the dialog's title: wait for a second such window.
wait_for shown_times "Save technote" 2 || fail "no question before creating the file"
focus_window_named "Save technote"
xdotool key Return
wait_for test -s "$work/extracted.TNT" || fail "no extracted file"
head -c 26 "$work/extracted.TNT" | cmp -s - <(printf 'Zorvane\r\n---------------\r\n') ||
  fail "extracted file does not start with its two first lines and CR LF"
focus_on "$window"

# The window menu from its tool bar button: its last entry, "&About", shows the About box.
# Off the window first (it leaves 30 pixels of the screen free below it), so
# that no tooltip comes and goes meanwhile.
xdotool mousemove 512 760
wait_for windows_shown 1 || fail "another window than the main one stayed: $(windows_described)"
xdotool mousemove --window "$window" 15 33 click 1
wait_for windows_shown 2 || fail "no window menu"
xdotool key Up Return
focus_window_named About
xdotool key Return
wait_for not_shown About || fail "About box still open"
focus_on "$window"

# Escape in the prompt keeps the program running.
xdotool key alt+f
xdotool key c
focus_window_named Confirm
expect_centred "$(xdotool getwindowfocus)"
xdotool key Escape
wait_for not_shown Confirm || fail "the prompt stayed after Escape"
kill -0 "$pid" 2>/dev/null || fail "Escape in the prompt ended the program"

# A window manager's close box asks the same.
if [ -n "$has_window_manager" ]; then
  focus_on "$window"
  click_close_box "$window"
  focus_window_named Confirm
  expect_centred "$(xdotool getwindowfocus)"
  xdotool key Escape
  wait_for not_shown Confirm || fail "the prompt stayed after Escape"
  kill -0 "$pid" 2>/dev/null || fail "Escape in the close box's prompt ended the program"
fi

# Enter answers Yes.
focus_on "$window"
xdotool key alt+f
xdotool key c
focus_window_named Confirm
xdotool key Return
status=0
wait_for bash -c "! kill -0 $pid" || fail "still running after Yes"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

[ "$(table_value "$work" 'SELECT count(*) FROM Notebin')" = 48 ] || fail "technotes lost or added"
[ "$(table_value "$work" 'PRAGMA integrity_check')" = ok ] || fail "table damaged"
echo "1 passed, 0 failed"
