#!/usr/bin/env bash
# Runs a command (a test program) in a virtual X server of 1024x768, under
# the window manager that ZORVANE_E2E_WM names, if any.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
run_in_x_server 1024x768 "$0" "$@"
"$@"
