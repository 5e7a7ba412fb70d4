#!/usr/bin/env bash
# The search result window stands above the disabled search dialog behind it
# on every showing, with tooltips, the About box and error boxes shown in
# between, in an X server without a window manager (stacking is then only
# what the program asks for).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2

start_program_on_samples "$zorvane" "$notebin"

shown() { xdotool search --onlyvisible --name "^$1\$"; }

# Top-level windows from the top of the stack down, as xwininfo lists them.
stacking() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'; }
place_in_stack() { stacking | grep -n -x "$(printf '0x%x' "$1")" | cut -d: -f1; }
above() { [ "$(place_in_stack "$1")" -lt "$(place_in_stack "$2")" ]; }

search_and_check() {
  local round=$1 search result
  xdotool windowfocus --sync "$window"
  xdotool key alt+s
  wait_for shown "SQL Search" || fail "round $round: no search dialog"
  search=$(shown "SQL Search" | tail -n 1)
  xdotool windowfocus --sync "$search"
  xdotool type --delay 20 'a'
  xdotool key Return
  wait_for shown 'Search Result - .*' || fail "round $round: no result window"
  result=$(shown 'Search Result - .*' | tail -n 1)
  above "$result" "$search" || fail "round $round: the search dialog stands above the result window"

  # An error box over the result window: its first technote, being edited
  # there, is changed by another program, and moving on cannot store it.
  if [ $((round % 2)) -eq 1 ]; then
    local first
    first=$(table_value "$work" "SELECT min(Id) FROM Notebin WHERE Topic LIKE '%a%'")
    xdotool windowfocus --sync "$result"
    xdotool key ctrl+Tab
    xdotool key alt+p
    xdotool type --delay 20 'x'
    table_value "$work" "UPDATE Notebin SET Topic = Topic || ' elsewhere' WHERE Id = $first"
    xdotool key ctrl+Tab
    xdotool key Down
    wait_for bash -c "xdotool search --onlyvisible --name '^Zorvane\$' | grep -vx '$window'" ||
      fail "round $round: no error box over the result window"
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Zorvane$' | grep -vx "$window" | tail -n 1)"
    xdotool key Return
    wait_for bash -c "! xdotool search --onlyvisible --name '^Zorvane\$' | grep -vx '$window'" ||
      fail "round $round: the error box stayed"
    above "$result" "$search" || fail "round $round: the search dialog came above the result window"
  fi

  xdotool windowfocus --sync "$result"
  xdotool key Escape
  wait_for not_shown "SQL Search" || fail "round $round: the search dialog stayed"
}

for round in $(seq 1 8); do
  search_and_check "$round"
  # A tooltip of a tool bar button, then the About box, between searches.
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 50 33
  xdotool mousemove --window "$window" 52 34
  xdotool key alt+h
  xdotool key a
  wait_for shown About || fail "round $round: no About box"
  xdotool windowfocus --sync "$(shown About | tail -n 1)"
  xdotool key Return
  wait_for not_shown About || fail "round $round: the About box stayed"
  xdotool mousemove --window "$window" 600 300
done
echo "1 passed, 0 failed"
