#!/usr/bin/env bash
# Print from the built program in a real X server through a real spooler
# (run by with_spooler.sh): Ctrl+P, the print dialog, and the PDF the queue makes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
zorvane=$1
notebin=$2
[ -n "${ZORVANE_PDF_DIR:-}" ] || fail "run me through with_spooler.sh"

start_program_on_samples "$zorvane" "$notebin"

xdotool key ctrl+p
focus_window_named Print
xdotool key Return
wait_for bash -c "ls '$ZORVANE_PDF_DIR'/*.pdf" || fail "no PDF from the spooler"
wait_for bash -c "[ -z \"\$(lpstat -o)\" ]" || fail "the job did not finish"
pdf=$(ls "$ZORVANE_PDF_DIR"/*.pdf | head -n 1)
# The job's name as the spooler has it (the third column): the topic's first 31 characters.
queue=$(lpstat -d | sed 's/^.*: //')
jobs=$(ipptool -c "$ZORVANE_SPOOLER_URI/printers/$queue" get-completed-jobs.test) || fail "cannot list the jobs: $jobs"
names=$(tail -n +2 <<<"$jobs" | cut -d, -f3)
[ "$names" = "TURNING A VCL CONTROL INTO AN A" ] || fail "job not named by the topic's first 31 characters: $names"
text=$(pdftotext -layout "$pdf" -)
grep -q "Category : ACTIVEX" <<<"$text" || fail "no category line: $text"
grep -q "Delphi Version : 3.0" <<<"$text" || fail "no version line"
grep -q "Delphi 3.0 can wrap a windowed VCL control" <<<"$text" || fail "no body"

focus_on "$window"
xdotool key alt+f
xdotool key c
focus_window_named Confirm
xdotool key Return
wait_for bash -c "! kill -0 $pid" || fail "still running after Yes"
echo "1 passed, 0 failed"
