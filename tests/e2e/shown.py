"""Reads what a running program's main window shows, through the
accessibility bus: the status line's technote count, the clock (seconds
since midnight) and the Topic box.

  shown.py PID              prints the three, one per line
  shown.py PID LINE WANT    reads again and again until line LINE is WANT,
                            then prints the clock shown with it; fails
                            after 20 seconds
"""
import sys
import time

import pyatspi

# Subtrees that hold none of the three: reading the grid's cells over the bus costs most.
SKIPPED_ROLES = {"table", "menu bar", "tool bar", "page tab list"}
PATIENCE_SECONDS = 20


def texts(accessible, found):
    try:
        role, name = accessible.getRoleName(), accessible.name
    except Exception:  # a window closing while it is read
        return
    if role in SKIPPED_ROLES:
        return
    if role == "label":
        found.setdefault("labels", []).append(name)
    elif role == "text" and name == "Topic" and "topic" not in found:
        found["topic"] = accessible.queryText().getText(0, -1)
    for index in range(accessible.childCount):
        texts(accessible.getChildAtIndex(index), found)


def seconds(clock):
    # "System Date/Time : Friday 18 December 2026 - 03:58:09 AM"
    hours, minutes, rest = clock.rsplit(" - ", 1)[1].split(":")
    secs, half = rest.split()
    hour = int(hours) % 12 + (12 if half == "PM" else 0)
    return hour * 3600 + int(minutes) * 60 + int(secs)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def shown(application):
    found = {}
    texts(application, found)
    labels = found.get("labels", [])
    count = next(label.split(":")[1].strip() for label in labels if label.startswith("Technote Count"))
    clock = next(label for label in labels if label.startswith("System Date/Time"))
    return [count, str(seconds(clock)), found.get("topic", "")]


def main():
    application = application_of(int(sys.argv[1]))
    if application is None:
        return 1
    if len(sys.argv) == 2:
        print("\n".join(shown(application)))
        return 0
    line, want = int(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + PATIENCE_SECONDS
    last = None
    while time.monotonic() < deadline:
        try:
            last = shown(application)
        except Exception:  # between two ticks a label may be read half made
            continue
        if last[line - 1] == want:
            print(last[1])
            return 0
    print(last, file=sys.stderr)
    return 1


sys.exit(main())
