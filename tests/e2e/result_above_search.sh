#!/usr/bin/env bash
# The search result window stands above the disabled search dialog behind it
# on every showing, with tooltips, the About box and error boxes shown in
# between. Without a window manager stacking is only what the program asks
# for; under one (ZORVANE_E2E_WM), also after the dialog was raised or
# activated as a click or a taskbar would, and the close box closes both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

start_program_on_samples "$zorvane" "$notebin"

shown() { xdotool search --onlyvisible --name "^$1\$"; }

# The root window's children from the top of the stack down, as xwininfo
# lists them; a window counts by its frame when a window manager framed it.
stacking() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'; }
place_in_stack() { stacking | grep -n -x "$(top_level_of "$1")" | cut -d: -f1; }
above() { [ "$(place_in_stack "$1")" -lt "$(place_in_stack "$2")" ]; }

# What any window manager is told to keep the result window above.
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | awk '/window id #/ {print $NF}'; }

# The dialog raised (a click on it) and activated (a taskbar's request):
# the result window stays above it and gets the focus back.
raise_search_dialog() {
  local round=$1 search=$2 result=$3 how
  for how in windowraise windowactivate; do
    xdotool "$how" "$search"
    window_manager_sync
    above "$result" "$search" || fail "round $round: after $how the search dialog stands above the result window"
    wait_for has_focus "$result" || fail "round $round: after $how the focus is not on the result window"
  done
}

search_and_check() {
  local round=$1 search result
  focus_on "$window"
  xdotool key alt+s
  wait_for shown "SQL Search" || fail "round $round: no search dialog"
  search=$(shown "SQL Search" | tail -n 1)
  focus_on "$search"
  xdotool type --delay 20 'a'
  xdotool key Return
  wait_for shown 'Search Result - .*' || fail "round $round: no result window"
  result=$(shown 'Search Result - .*' | tail -n 1)
  [ "$(transient_for "$result")" = "$(printf '0x%x' "$search")" ] ||
    fail "round $round: the result window is transient for $(transient_for "$result"), not for the search dialog"
  above "$result" "$search" || fail "round $round: the search dialog stands above the result window"
  [ -z "$has_window_manager" ] || raise_search_dialog "$round" "$search" "$result"

  # An error box over the result window: its first technote, being edited
  # there, is changed by another program, and moving on cannot store it.
  if [ $((round % 2)) -eq 1 ]; then
    local first
    first=$(table_value "$work" "SELECT min(Id) FROM Notebin WHERE Topic LIKE '%a%'")
    focus_on "$result"
    xdotool key ctrl+Tab
    xdotool key alt+p
    xdotool type --delay 20 'x'
    table_value "$work" "UPDATE Notebin SET Topic = Topic || ' elsewhere' WHERE Id = $first"
    xdotool key ctrl+Tab
    xdotool key Down
    wait_for bash -c "xdotool search --onlyvisible --name '^Zorvane\$' | grep -vx '$window'" ||
      fail "round $round: no error box over the result window"
    local error_box
    error_box=$(xdotool search --onlyvisible --name '^Zorvane$' | grep -vx "$window" | tail -n 1)
    focus_on "$error_box"
    expect_centred "$error_box"
    xdotool key Return
    wait_for bash -c "! xdotool search --onlyvisible --name '^Zorvane\$' | grep -vx '$window'" ||
      fail "round $round: the error box stayed"
    above "$result" "$search" || fail "round $round: the search dialog came above the result window"
  fi

  focus_on "$result"
  if [ -n "$has_window_manager" ] && [ $((round % 2)) -eq 0 ]; then
    click_close_box "$result"
  else
    xdotool key Escape
  fi
  wait_for not_shown 'Search Result - .*' || fail "round $round: the result window stayed"
  wait_for not_shown "SQL Search" || fail "round $round: the search dialog stayed"
}

for round in $(seq 1 8); do
  search_and_check "$round"
  # A tooltip of a tool bar button, then the About box, between searches.
  focus_on "$window"
  xdotool mousemove --window "$window" 50 33
  xdotool mousemove --window "$window" 52 34
  xdotool key alt+h
  xdotool key a
  wait_for shown About || fail "round $round: no About box"
  focus_on "$(shown About | tail -n 1)"
  xdotool key Return
  wait_for not_shown About || fail "round $round: the About box stayed"
  xdotool mousemove --window "$window" 600 300
done
echo "1 passed, 0 failed"
