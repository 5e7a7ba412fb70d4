#!/usr/bin/env python3
"""Edits and saves a technote in the real program, kills it with SIGKILL at
random moments and checks after each kill that every save it completed is in
the table, while another process (the sqlite3 shell) reads and writes the
same table between the saves. See README.md beside this file."""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
EDITED_ID = 1  # the first technote, the one the program shows when it starts
SCREEN = "1024x768x24"
IN_FOLDER = "in-folder"
ELSEWHERE = "elsewhere"
KILL_KINDS = ("after-save", "typing", "idle")


class Stuck(Exception):
    """The program did not do what a key asked within the time allowed."""


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--kills", type=int, default=100, help="how many times to kill the program (default 100)")
    p.add_argument("--seed", type=int, help="seed of the random choices (default: from the clock, printed)")
    p.add_argument("--zorvane", default=os.path.join(REPO, "build", "zorvane"))
    p.add_argument("--notebin", default=os.path.join(REPO, "build", "tools", "notebin", "notebin"))
    p.add_argument("--keep", action="store_true", help="keep the work folder even when nothing went wrong")
    p.add_argument("--verbose", action="store_true", help="print each step")
    return p.parse_args()


def in_x_server():
    # -noreset: a server that resets when its last client (a killed program)
    # leaves signals xvfb-run, which then may exit with 5 at its clean-up.
    if os.environ.get("ZORVANE_SOAK_IN_X"):
        return
    os.environ["ZORVANE_SOAK_IN_X"] = "1"
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN} -nolisten tcp -noreset",
                           sys.executable, os.path.abspath(__file__), *sys.argv[1:]])


def run(args, check=True, timeout=60):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {r.returncode}: {r.stderr.strip()}")
    return r


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Stuck(what)
        time.sleep(0.03)


def sql_quote(text):
    return "'" + text.replace("'", "''") + "'"


class Table:
    """The table as another process sees it: every access is a sqlite3 shell of its own."""

    def __init__(self, path):
        self.path = path

    def args(self, sql):
        return ["sqlite3", "-bail", "-cmd", ".timeout 10000", self.path, sql]

    def query(self, sql):
        return run(self.args(sql)).stdout

    def start(self, sql):
        return subprocess.Popen(self.args(sql), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


class Program:
    def __init__(self, exe, cwd, log):
        self.proc = subprocess.Popen([exe], cwd=cwd, stdout=log, stderr=log)
        self.pid = self.proc.pid
        try:
            self.window = wait_until(lambda: self.shown("Zorvane"), 30, "no main window")[0]
            self.focus(self.window)
        except Stuck:
            self.kill()
            raise

    def shown(self, title):
        r = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", f"^{title}$"],
                check=False)
        return r.stdout.split()

    def error_boxes(self):
        # The error box shares the main window's caption.
        return [w for w in self.shown("Zorvane") if w != self.window]

    def focus(self, window):
        try:
            run(["xdotool", "windowfocus", "--sync", window], timeout=15)
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            raise Stuck(f"cannot focus window {window}: {e}")

    def key(self, *keys):
        run(["xdotool", "key", *keys])

    def type(self, text):
        run(["xdotool", "type", "--delay", "12", text])

    def dialog_round_trip(self, open_keys, title):
        """Opens a dialog with keys, Escape closes it; False when an error box showed instead."""
        for k in open_keys:
            self.key(k)
        found = wait_until(lambda: self.shown(title) or self.error_boxes(), 20, f"neither {title} nor an error box")
        if self.error_boxes():
            return False
        self.focus(found[-1])
        self.key("Escape")
        wait_until(lambda: not self.shown(title), 20, f"{title} still open")
        self.focus(self.window)
        return True

    def dismiss_error_box(self):
        boxes = wait_until(self.error_boxes, 20, "no error box")
        self.focus(boxes[-1])
        self.key("Return")
        wait_until(lambda: not self.error_boxes(), 20, "error box still open")
        self.focus(self.window)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


class Soak:
    def __init__(self, opts):
        self.opts = opts
        self.rng = random.Random(opts.seed)
        self.work = tempfile.mkdtemp(prefix="zorvane-soak-")
        self.folder = os.path.join(self.work, "table")
        self.elsewhere = os.path.join(self.work, "elsewhere")
        os.makedirs(self.folder)
        os.makedirs(self.elsewhere)
        # Copies: the build folder may be rebuilt while this runs.
        self.exe = os.path.join(self.folder, "zorvane")
        shutil.copy2(opts.zorvane, self.exe)
        notebin = os.path.join(self.work, "notebin")
        shutil.copy2(opts.notebin, notebin)
        self.table = Table(os.path.join(self.folder, "Notebin.DB"))
        run([notebin, "create", self.table.path, "--samples"])
        self.other_ids = [int(x) for x in self.table.query(f"SELECT Id FROM Notebin WHERE Id <> {EDITED_ID}").split()]
        self.log = open(os.path.join(self.work, "zorvane.log"), "ab")
        self.serial = 0
        self.found = []  # completed saves seen after an earlier kill
        self.other_inserts = []  # topics another process inserted
        self.other_updates = {}  # Id -> TechnoteSource another process wrote last
        self.stats = {mode: dict(kills=0, tried=0, survived=0, lost=0, vanished=0, pressed=0, unconfirmed=0,
                                 unconfirmed_found=0, integrity_failures=0)
                      for mode in (IN_FOLDER, ELSEWHERE)}
        self.other_missing = set()  # writes of another process found missing after some kill
        self.conflicts = self.conflicts_refused = 0
        self.unexpected_error_boxes = 0
        self.stuck = 0

    def say(self, text):
        if self.opts.verbose:
            print(text, flush=True)

    def token(self):
        self.serial += 1
        return f"ZS{self.serial:05d}{self.rng.randrange(16 ** 4):04X}"

    def touch_files(self, folder):
        """Creates, changes, renames and deletes a few files beside the table (never the table's own)."""
        name = os.path.join(folder, f"soak-note-{self.rng.randrange(4)}.txt")
        action = self.rng.choice(("write", "append", "rename", "delete"))
        if action == "write" or not os.path.exists(name):
            with open(name, "w") as f:
                f.write(f"note {self.serial}\n")
        elif action == "append":
            with open(name, "a") as f:
                f.write("more\n")
        elif action == "rename":
            os.replace(name, os.path.join(folder, f"soak-note-{self.rng.randrange(4)}.txt"))
        else:
            os.remove(name)

    def other_process(self):
        """Starts the other process's turn: reads counts, inserts a technote, updates another one."""
        statements = ["SELECT count(*) FROM Notebin;"]
        writes = []
        if self.rng.random() < 0.5:
            self.serial += 1
            topic = f"SOAK OTHER {self.serial}"
            statements.append("INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) "
                              f"VALUES ('GENERAL', {sql_quote(topic)}, 'All', 'SOAK', 'by another process');")
            writes.append(("insert", topic))
        if self.rng.random() < 0.5:
            self.serial += 1
            row = self.rng.choice(self.other_ids)
            value = f"SOAK {self.serial}"
            statements.append(f"UPDATE Notebin SET TechnoteSource = {sql_quote(value)} WHERE Id = {row};")
            writes.append(("update", row, value))
        return self.table.start("".join(statements)), writes

    def finish_other(self, started):
        proc, writes = started
        _, err = proc.communicate(timeout=60)
        if proc.returncode != 0:
            print(f"  the other process failed (exit {proc.returncode}): {err.strip()}", flush=True)
            return
        for w in writes:
            if w[0] == "insert":
                self.other_inserts.append(w[1])
            else:
                self.other_updates[w[1]] = w[2]

    def edit_locked(self):
        """Whether the program holds the edited technote's record lock (it is in edit mode)."""
        try:
            inode = os.stat(self.table.path + ".lck").st_ino
        except FileNotFoundError:  # made by the program's first edit
            return False
        pattern = re.compile(rf"OFDLCK\s+ADVISORY\s+WRITE\s+\S+\s+[0-9a-f]+:[0-9a-f]+:{inode}\s+"
                             rf"{EDITED_ID}\s+{EDITED_ID}\s*$")
        with open("/proc/locks") as f:
            return any(pattern.search(line) for line in f)

    def one_run(self, number, mode):
        st = self.stats[mode]
        st["kills"] += 1
        cwd = self.folder if mode == IN_FOLDER else self.elsewhere
        kind = self.rng.choice(KILL_KINDS)
        edits = self.rng.randint(1, 6)
        completed, pending, unconfirmed = [], [], []
        other = None
        program = None
        try:
            program = Program("./zorvane" if mode == IN_FOLDER else self.exe, cwd, self.log)
            self.say(f"run {number}: {mode}, {edits} edits, kill {kind}")
            # The save dialog's file model watches the folder it was shown in.
            if not program.dialog_round_trip(("alt+f", "e"), "Save technote"):
                raise Stuck("error box instead of the save dialog")
            for _ in range(self.rng.randint(1, 3)):
                self.touch_files(cwd)
            program.key("ctrl+Tab")
            program.key("alt+e")  # the body, through its label's accelerator
            for edit in range(edits):
                last = edit == edits - 1
                if self.rng.random() < 0.3:
                    self.touch_files(cwd)
                other = self.other_process()
                if self.rng.random() < 0.5:  # otherwise it runs on beside the typing and the save
                    self.finish_other(other)
                    other = None
                token = self.token()
                program.key("ctrl+End")
                if last and kind == "typing":
                    typing = subprocess.Popen(["xdotool", "type", "--delay", "40", " " + token])
                    delay = self.rng.uniform(0, 0.04 * (len(token) + 1))  # random delay before the kill
                    time.sleep(delay)
                    program.kill()
                    typing.wait()
                    self.say(f"  killed {delay:.3f} s into typing {token}")
                    break
                program.type(" " + token)
                pending.append(token)
                conflict = not last and self.rng.random() < 0.05
                if conflict:
                    if other:
                        self.finish_other(other)
                        other = None
                    wait_until(self.edit_locked, 20, "typing did not start an edit")
                    self.serial += 1
                    value = f"SOAK CONFLICT {self.serial}"
                    self.table.query(f"UPDATE Notebin SET TechnoteSource = {sql_quote(value)} WHERE Id = {EDITED_ID}")
                    self.other_updates[EDITED_ID] = value
                    self.conflicts += 1
                program.key("ctrl+s")
                st["pressed"] += 1
                if last and kind == "after-save":
                    delay = self.rng.uniform(0, 0.3)  # random delay before the kill
                    time.sleep(delay)
                    program.kill()
                    unconfirmed += pending
                    st["unconfirmed"] += 1
                    self.say(f"  killed {delay:.3f} s after Ctrl+S of {' '.join(pending)}")
                    break
                # Keys are handled in order and a save is synchronous: the search
                # dialog opened by the next key shows the save was handled.
                if program.dialog_round_trip(("alt+s",), "SQL Search"):
                    completed += pending
                    self.say(f"  saved {' '.join(pending)}")
                    if conflict:
                        print(f"  run {number}: the save after another process changed the record was not refused",
                              flush=True)
                else:
                    if conflict:
                        self.conflicts_refused += 1
                    else:
                        self.unexpected_error_boxes += 1
                        print(f"  run {number}: an error box after Ctrl+S", flush=True)
                    program.dismiss_error_box()
                    # Escape in the grid drops the edit (in the body it only shows the
                    # field again): its text is not expected in the table.
                    program.key("ctrl+Tab")
                    program.key("Escape")
                    wait_until(lambda: not self.edit_locked(), 20, "Escape in the grid did not end the edit")
                    program.key("ctrl+Tab")
                    program.key("alt+e")
                    self.say(f"  refused {' '.join(pending)}")
                pending = []
                if other:
                    self.finish_other(other)
                    other = None
            else:
                delay = self.rng.uniform(0, 1.5)  # random idle time before the kill
                time.sleep(delay)
                program.kill()
                self.say(f"  killed after {delay:.3f} s idle")
        except Stuck as e:
            self.stuck += 1
            print(f"  run {number} ({mode}): stuck: {e}; killing it, its unconfirmed saves are not counted",
                  flush=True)
        finally:
            if program:
                program.kill()
            if other:
                self.finish_other(other)
        return self.check(number, mode, kind, completed, unconfirmed)

    def missing(self, tokens, where):
        if not tokens:
            return []
        values = ",".join(f"({sql_quote(t)})" for t in tokens)
        out = self.table.query(f"WITH t(v) AS (VALUES {values}) SELECT v FROM t "
                               f"WHERE NOT EXISTS (SELECT 1 FROM Notebin WHERE {where})")
        return out.splitlines()

    def check(self, number, mode, kind, completed, unconfirmed):
        st = self.stats[mode]
        integrity = self.table.query("PRAGMA integrity_check").strip()
        in_body = f"Id = {EDITED_ID} AND instr(Technote, t.v) > 0"
        lost = self.missing(completed, in_body)
        vanished = self.missing(self.found, in_body)
        st["tried"] += len(completed)
        st["lost"] += len(lost)
        st["survived"] += len(completed) - len(lost)
        st["vanished"] += len(vanished)
        st["unconfirmed_found"] += len(unconfirmed) - len(self.missing(unconfirmed, in_body))
        self.found = [t for t in self.found + completed if t not in lost and t not in vanished]
        for t in lost + vanished:
            where = self.table.query("SELECT Id, 'Topic' FROM Notebin WHERE instr(Topic, " + sql_quote(t) + ") > 0 "
                                     "UNION ALL SELECT Id, 'TechnoteSource' FROM Notebin "
                                     f"WHERE instr(TechnoteSource, {sql_quote(t)}) > 0").split()
            if where:
                print(f"  {t} is not in the body but in {' '.join(where)}: the keys went elsewhere", flush=True)
        other_missing = self.missing(self.other_inserts, "Topic = t.v")
        for row, value in self.other_updates.items():
            if self.table.query(f"SELECT TechnoteSource FROM Notebin WHERE Id = {row}").strip() != value:
                other_missing.append(f"{row}:{value}")
        self.other_missing.update(other_missing)
        if integrity != "ok":
            st["integrity_failures"] += 1
        print(f"kill {number:3d} {mode:9s} {kind:10s} saves completed {len(completed)}, "
              f"found {len(completed) - len(lost)}, missing {len(lost)}"
              + (f", earlier saves gone {len(vanished)}" if vanished else "")
              + (f", other process's writes missing {len(other_missing)}" if other_missing else "")
              + (f", integrity: {integrity}" if integrity != "ok" else ""), flush=True)
        if lost or vanished:
            print(f"  missing: {' '.join(lost + vanished)}", flush=True)
        return integrity == "ok"

    def report(self):
        total = {k: sum(s[k] for s in self.stats.values()) for k in self.stats[IN_FOLDER]}
        print()
        print(f"kills: {total['kills']} ({self.stats[IN_FOLDER]['kills']} started from the table's folder, "
              f"{self.stats[ELSEWHERE]['kills']} from another folder)")
        for label, s in (("all", total), ("from the table's folder", self.stats[IN_FOLDER]),
                         ("from another folder", self.stats[ELSEWHERE])):
            print(f"completed saves, {label}: tried {s['tried']}, survived {s['survived']}, lost {s['lost']}"
                  + (f"; saves found after an earlier kill and gone later: {s['vanished']}" if s["vanished"] else "")
                  + (f"; integrity check failed {s['integrity_failures']} times" if s["integrity_failures"] else ""))
        print(f"Ctrl+S pressed {total['pressed']} times; {total['unconfirmed']} killed before their save could be "
              f"confirmed, of which {total['unconfirmed_found']} are in the table anyway")
        print(f"other process's writes, all checked after every kill: {len(self.other_inserts)} technotes inserted, "
              f"{len(self.other_updates)} records' last update; missing after some kill: {len(self.other_missing)}")
        print(f"saves after another process changed the edited record: {self.conflicts}, "
              f"refused with the error box: {self.conflicts_refused}")
        if self.unexpected_error_boxes:
            print(f"error boxes after other saves: {self.unexpected_error_boxes}")
        if self.stuck:
            print(f"runs where the program did not answer a key in time: {self.stuck}")
        print(f"integrity check: {'ok' if not total['integrity_failures'] else 'FAILED'}")
        return total

    def main(self):
        kills = self.opts.kills
        modes = [IN_FOLDER, ELSEWHERE] * (kills // 2) + ([self.rng.choice((IN_FOLDER, ELSEWHERE))] if kills % 2 else [])
        self.rng.shuffle(modes)
        for number, mode in enumerate(modes, 1):
            if not self.one_run(number, mode):
                print("the table is damaged: stopping here", flush=True)
                break
        total = self.report()
        failed = total["lost"] or total["vanished"] or total["integrity_failures"] or self.other_missing
        if failed or self.stuck or self.opts.keep:
            print(f"work folder kept: {self.work}")
        else:
            shutil.rmtree(self.work)
        if failed:
            return 1
        return 2 if self.stuck else 0


def main():
    opts = parse_args()
    if opts.seed is None:
        opts.seed = random.SystemRandom().randrange(2 ** 32)
    for exe in (opts.zorvane, opts.notebin):
        if not os.access(exe, os.X_OK):
            sys.exit(f"not an executable: {exe}")
    for tool in ("xvfb-run", "xdotool", "sqlite3"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    in_x_server()
    print(f"seed {opts.seed}, {opts.kills} kills", flush=True)
    sys.exit(Soak(opts).main())


if __name__ == "__main__":
    main()
