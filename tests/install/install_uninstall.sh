#!/usr/bin/env bash
# Installs the built program into a fresh prefix: the desktop entry and the
# AppStream metainfo pass their validators, the icon is there in every size,
# and the program started through PREFIX/bin/zorvane from another folder opens
# the table beside its real executable (its count in the status line, no
# error box). Then uninstall removes exactly the files the install listed and
# leaves the table.
# Usage: install_uninstall.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
build=$1

app_id=io.github.zorvane.Zorvane
icon_sizes=(16 22 24 32 48 64 128 256)
technotes=5
# The status line's panels, as the program lays them out: the count's panel
# is 150 pixels wide, the date's panel shows text right of it once a tick has run.
status_height=19
count_panel_width=150
date_text_left=310
date_text_width=60

prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
manifest=$build/install_manifest.txt
pid=
# The test's install must not take the place of the manifest of the user's own install.
[ -e "$manifest" ] && cp -p "$manifest" "$elsewhere/kept_manifest"
restore() {
  kill "$pid" 2>/dev/null || true
  if [ -e "$elsewhere/kept_manifest" ]; then cp -p "$elsewhere/kept_manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$prefix" "$elsewhere"
}
trap restore EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

# --- what was installed ------------------------------------------------------
desktop=$prefix/share/applications/zorvane.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" >"$elsewhere/appstream.log" 2>&1 ||
  fail "metainfo does not validate: $(cat "$elsewhere/appstream.log")"
grep -qx "Exec=\"$prefix/bin/zorvane\"" "$desktop" || fail "launcher runs $(grep '^Exec=' "$desktop")"
grep -q '<launchable type="desktop-id">zorvane.desktop</launchable>' "$metainfo" ||
  fail "metainfo does not launch zorvane.desktop"
[ -s "$prefix/share/icons/hicolor/scalable/apps/zorvane.svg" ] || fail "no scalable icon"
for size in "${icon_sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/zorvane.png
  [ -s "$png" ] || fail "no ${size}x$size icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "$png is $(identify -format '%wx%h' "$png")"
done
[ -L "$prefix/bin/zorvane" ] || fail "bin/zorvane is not a link"
[ "$(readlink -f "$prefix/bin/zorvane")" = "$(readlink -f "$prefix/lib/zorvane/zorvane")" ] ||
  fail "bin/zorvane leads to $(readlink -f "$prefix/bin/zorvane")"
[ -x "$prefix/bin/notebin" ] || fail "no notebin in bin"

# --- the installed program opens the table beside its real executable ---------
"$prefix/bin/notebin" generate "$prefix/lib/zorvane/Notebin.DB" --count "$technotes" >/dev/null

# The status line of a program window, cut into the count's panel and a piece
# of the date's panel, as raw pixels.
capture_status() {
  local shot=$elsewhere/status.png
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${status_height}+$X+$((Y + HEIGHT - status_height))" +repage "$shot"
  convert "$shot" -crop "${count_panel_width}x$status_height+0+0" rgb:"$2"
  convert "$shot" -crop "${date_text_width}x$status_height+$date_text_left+0" "$3"
}
# A tick of the status timer has written the date (and so the count): text shows in the date's panel.
ticked() {
  capture_status "$1" "$elsewhere/count.rgb" "$elsewhere/date.png"
  [ "$(identify -format '%k' "$elsewhere/date.png")" -gt 1 ]
}
# The error box is a dialog window; the main window is not.
is_dialog() {
  xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG
}
main_window_shown() {
  local shown
  for shown in $(xdotool search --onlyvisible --pid "$pid" --name '^Zorvane$'); do
    is_dialog "$shown" || { window=$shown; return 0; }
  done
  return 1
}
error_box_shown() {
  local shown
  for shown in $(xdotool search --onlyvisible --pid "$pid"); do
    is_dialog "$shown" && return 0
  done
  return 1
}
# Starts a program from the folder with no table; sets $pid and $window.
start_from_elsewhere() {
  (cd "$elsewhere" && exec "$1") >"$elsewhere/zorvane.log" 2>&1 &
  pid=$!
  wait_for main_window_shown || fail "no main window; windows shown: $(windows_described)"
  wait_for ticked "$window" || fail "the status line never showed the date"
  ! error_box_shown || fail "an error box: $(windows_described)"
}
stop_program() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# What the count's panel shows for this table, from a copy of the program run beside a copy of it.
mkdir "$elsewhere/reference"
cp "$prefix/lib/zorvane/zorvane" "$elsewhere/reference/"
"$prefix/bin/notebin" generate "$elsewhere/reference/Notebin.DB" --count "$technotes" >/dev/null
start_from_elsewhere "$elsewhere/reference/zorvane"
mv "$elsewhere/count.rgb" "$elsewhere/expected_count.rgb"
stop_program

start_from_elsewhere "$prefix/bin/zorvane"
cmp -s "$elsewhere/count.rgb" "$elsewhere/expected_count.rgb" ||
  fail "the status line does not show the count of the table beside the installed program"
stop_program

# --- uninstall ---------------------------------------------------------------
touch "$prefix/share/applications/other-program.desktop"
find "$prefix" -not -type d | sort >"$elsewhere/before"
sort "$manifest" >"$elsewhere/listed"
cmake --build "$build" --target uninstall >/dev/null
find "$prefix" -not -type d | sort >"$elsewhere/after"
comm -23 "$elsewhere/before" "$elsewhere/listed" >"$elsewhere/expected_after"
diff "$elsewhere/expected_after" "$elsewhere/after" >&2 || fail "uninstall did not remove exactly the listed files"
grep -qx "$prefix/lib/zorvane/Notebin.DB" "$elsewhere/after" || fail "the table is gone"
[ "$(sqlite3 "$prefix/lib/zorvane/Notebin.DB" 'SELECT count(*) FROM Notebin')" = "$technotes" ] ||
  fail "the table lost technotes"
[ ! -e "$prefix/share/icons/hicolor/16x16" ] || fail "an emptied icon folder stayed"
echo "1 passed, 0 failed"
