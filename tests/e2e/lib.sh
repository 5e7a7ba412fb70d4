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

# Steps run when the script ends, whichever way, in the order they were added.
exit_steps=()
on_exit() {
  exit_steps+=("$1")
  trap 'for step in "${exit_steps[@]}"; do eval "$step"; done' EXIT
}

# Re-runs the calling script inside a virtual X server of the screen size given.
# Without -noreset the server resets when its last client (the program) goes,
# and signals xvfb-run; landing during xvfb-run's clean-up, that makes it exit
# with 5 and leave the server running. Inside it, starts the window manager
# that ZORVANE_E2E_WM names, if any.
run_in_x_server() {
  local screen=$1
  shift
  if [ -z "${ZORVANE_E2E_IN_X:-}" ]; then
    export ZORVANE_E2E_IN_X=1
    exec xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp -noreset" bash "$@"
  fi
  [ -z "${ZORVANE_E2E_WM:-}" ] || start_window_manager "$ZORVANE_E2E_WM"
}

# The window manager's own window, which it names on the root window once it
# manages the screen's windows (EWMH's _NET_SUPPORTING_WM_CHECK).
window_manager_check_window() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id #/ {print $NF}'
}
window_manager_named() {
  local check
  check=$(window_manager_check_window)
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qix "_NET_WM_NAME(UTF8_STRING) = \"$1\""
}

# Starts a real window manager (openbox) in this X server, its own session
# and autostart left out, and waits until it manages windows.
start_window_manager() {
  command -v "$1" >/dev/null || fail "no window manager $1 (it is in scripts/packages-test)"
  [ -z "$(window_manager_check_window)" ] || fail "a window manager runs already"
  # Its own settings as Debian ships them, whatever the user's are.
  local settings
  settings=$(mktemp -d)
  XDG_CONFIG_HOME=$settings "$1" --sm-disable &
  local manager=$!
  on_exit "kill $manager 2>/dev/null || true; rm -rf '$settings'"
  wait_for window_manager_named "$1" || fail "$1 did not start managing windows"
  has_window_manager=1
}
has_window_manager=

# A window's frame as the user sees it: the window itself without a window
# manager, with its decorations (_NET_FRAME_EXTENTS) under one. Prints "x y width height".
frame_geometry() {
  local x y width height extents left=0 right=0 top=0 bottom=0
  read -r x y width height < <(xwininfo -id "$1" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
         END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/=/ {print $2}' | tr -d ,)
  [ -z "$extents" ] || read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# The window's frame centred on the screen, as near as its size allows.
centred_on_screen() {
  local x y width height screen_width screen_height
  read -r x y width height < <(frame_geometry "$1")
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  [ $((2 * x + width - screen_width)) -ge -1 ] && [ $((2 * x + width - screen_width)) -le 1 ] &&
    [ $((2 * y + height - screen_height)) -ge -1 ] && [ $((2 * y + height - screen_height)) -le 1 ]
}

# Fails unless the window (a prompt, an error box) comes to stand centred on the screen.
expect_centred() {
  wait_for centred_on_screen "$1" ||
    fail "\"$(xdotool getwindowname "$1")\" not centred on the screen: frame at $(frame_geometry "$1") (x y width height)"
}

# The root window's child that holds a window: the window itself without a
# window manager, the frame the manager put it in otherwise.
top_level_of() {
  local window parent
  window=$(printf '0x%x' "$1")
  while :; do
    parent=$(xwininfo -children -id "$window" | awk '/Parent window id/ {print /\(the root window\)/ ? "root" : $4}')
    case $parent in
      root) echo "$window"; return ;;
      "") return 1 ;;
    esac
    window=$parent
  done
}

# Copies the program into a fresh folder ($work) beside a table of the sample
# technotes, and starts it from another folder, or from that folder when the
# third argument is "in-table-folder"; sets $work, $pid and $window.
start_program_on_samples() {
  work=$(mktemp -d)
  pid=
  on_exit 'kill "$pid" 2>/dev/null || true; rm -rf "$work"'
  cp "$1" "$work/zorvane"
  "$2" create "$work/Notebin.DB" --samples >/dev/null
  local start=/
  [ "${3:-}" = in-table-folder ] && start=$work
  (cd "$start" && exec "$work/zorvane") >"$work/zorvane.log" 2>&1 &
  pid=$!
  # Found only once mapped: focusing a window not yet shown is an X error.
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zorvane$' | head -n 1) || fail "no main window"
  focus_on "$window"
}

# The keyboard focus on this window. A window manager gives it (to a new
# window, and back to the one before when a window closes): the test waits
# for that. Without one nothing does, and the test gives it as a user would.
focus_on() {
  if [ -n "$has_window_manager" ]; then
    wait_for has_focus "$1" ||
      fail "the focus is on \"$(xdotool getwindowfocus getwindowname 2>/dev/null)\", not on \"$(xdotool getwindowname "$1")\""
  else
    xdotool windowfocus --sync "$1"
  fi
}
has_focus() {
  [ "$(xdotool getwindowfocus)" = "$1" ]
}

# The newest window with this exact title, with the focus.
focus_window_named() {
  local found
  found=$(timeout 10 xdotool search --sync --name "^$1\$" | tail -n 1) || fail "no window \"$1\""
  focus_on "$found"
}

# Returns once the window manager has handled what was asked of it before:
# it handles requests in order, and answers this one where it can be seen
# (the number of desktops, switched between 1 and 2).
window_manager_sync() {
  local wanted=2
  desktops_are 2 && wanted=1
  xdotool set_num_desktops "$wanted"
  wait_for desktops_are "$wanted" || fail "the window manager does not answer"
}
desktops_are() {
  [ "$(xprop -root _NET_NUMBER_OF_DESKTOPS | awk '{print $NF}')" = "$1" ]
}

# Clicks the close box that the window manager drew in the window's title
# bar (openbox's theme: the right-most button).
click_close_box() {
  local x y width height
  read -r x y width height < <(frame_geometry "$1")
  xdotool mousemove $((x + width - 12)) $((y + 10)) click 1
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
