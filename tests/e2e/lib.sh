# Shared steps of the end-to-end tests: a copy of the program beside a fresh
# table in a temporary folder, run in the X server that xvfb-run gives us.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Retries a command for up to ten seconds.
wait_for() {
  local tries=100
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Re-runs the calling script inside a virtual X server of the screen size given.
# Without -noreset the server resets when its last client (the program) goes,
# and signals xvfb-run; landing during xvfb-run's clean-up, that makes it exit
# with 5 and leave the server running.
run_in_x_server() {
  local screen=$1
  shift
  if [ -z "${ZORVANE_E2E_IN_X:-}" ]; then
    export ZORVANE_E2E_IN_X=1
    exec xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp -noreset" bash "$@"
  fi
}

# Copies the program into a fresh folder ($work) beside a table of the sample
# technotes, and starts it from another folder, or from that folder when the
# third argument is "in-table-folder"; sets $work, $pid and $window.
start_program_on_samples() {
  work=$(mktemp -d)
  pid=
  trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  cp "$1" "$work/zorvane"
  "$2" create "$work/Notebin.DB" --samples >/dev/null
  local start=/
  [ "${3:-}" = in-table-folder ] && start=$work
  (cd "$start" && exec "$work/zorvane") >"$work/zorvane.log" 2>&1 &
  pid=$!
  # Found only once mapped: focusing a window not yet shown is an X error.
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zorvane$' | head -n 1) || fail "no main window"
  xdotool windowfocus --sync "$window"
}

# Focuses the newest window with this exact title (no window manager does it for us).
focus_window_named() {
  local found
  found=$(timeout 10 xdotool search --sync --name "^$1\$" | tail -n 1) || fail "no window \"$1\""
  xdotool windowfocus --sync "$found"
}

table_value() {
  sqlite3 "$1/Notebin.DB" "$2"
}

# For wait_for, which runs its command again at every try: a query's result
# captured once with $(...) would never change.
table_is() {
  [ "$(table_value "$1" "$2")" = "$3" ]
}

# The program's windows on screen, menus and tooltips included.
visible_windows() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l
}
windows_shown() {
  [ "$(visible_windows)" -eq "$1" ]
}
# What they are, for a failure's message.
windows_described() {
  local shown
  for shown in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    printf '[%s %s] ' "$(xdotool getwindowname "$shown")" "$(xwininfo -id "$shown" | awk '/geometry/ {print $2}')"
  done
}
# At least `count` windows with this exact title on screen.
shown_times() {
  [ "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l)" -ge "$2" ]
}
not_shown() {
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}
