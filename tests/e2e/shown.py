"""Prints what a running program's main window shows, read through the
accessibility bus: the status line's technote count, the clock's seconds
since midnight, and the Topic box, one per line.

Usage: shown.py PID
"""
import sys

import pyatspi


def texts(accessible, found):
    try:
        role, name = accessible.getRoleName(), accessible.name
    except Exception:  # a window closing while it is read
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


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is None or application.get_process_id() != pid:
            continue
        found = {}
        texts(application, found)
        labels = found.get("labels", [])
        count = next(label.split(":")[1].strip() for label in labels if label.startswith("Technote Count"))
        clock = next(label for label in labels if label.startswith("System Date/Time"))
        print(count)
        print(seconds(clock))
        print(found.get("topic", ""))
        return 0
    return 1


sys.exit(main())
