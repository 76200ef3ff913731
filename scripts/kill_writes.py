#!/usr/bin/env python3
"""Kills the compiler and the formatter with SIGKILL at random moments while they
write their files, and checks that each file is then either the old one or the new
one, never a truncated mix.

    scripts/kill_writes.py [--build build] [--kills 50] [--seed N]

The files: the compiler's .BAS, the compiler's listing in a file, the formatter's
listing. For each, the writer (the kill_probe program of the build) runs once to
completion to learn the new file and how long writing it takes (from the moment its
hidden temporary file appears beside it, or the file itself changes, until the
writer ends); then, for
every kill, the old file is put back, the writer is started, and SIGKILL hits it at
a random moment of that window. Exit status 1 when any file was found truncated or
when temporary files of killed runs were left to accumulate.
"""
import argparse
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LONG_TEXT = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" * 2


def good_program():
    lines = ["PROGRAM GRANDE", "BEGIN"]
    lines += ['PRINT("%s";%d)' % (LONG_TEXT, i) for i in range(2400)]
    lines.append("END PROGRAM")
    return "\r\n".join(lines) + "\r\n"


def bad_program():
    lines = ["PROGRAM ERRATO", "BEGIN"]
    lines += ["X=12A%d" % i for i in range(2400)]  # one error report each
    lines.append("END PROGRAM")
    return "\r\n".join(lines) + "\r\n"


def long_source():
    lines = ["PROGRAM LUNGO", "BEGIN"]
    for i in range(6000):
        lines += ["IF X>%d THEN" % i, '  PRINT("%s") X=X+1' % LONG_TEXT, "END IF"]
    lines.append("END PROGRAM")
    return "\r\n".join(lines) + "\r\n"


# name: (tool, source name, source text, device, file that is checked)
CASES = {
    "compiler .BAS": ("compile", "GRANDE.T", good_program, "SCRN:", "GRANDE.BAS"),
    "compiler listing": ("compile", "ERRATO.T", bad_program, "ERRATO.LST", "ERRATO.LST"),
    "formatter listing": ("format", "LUNGO.T", long_source, "LUNGO.LST", "LUNGO.LST"),
}

OLD = b"the old file, complete\r\n" * 500


def hidden_temps(directory, target):
    return glob.glob(os.path.join(directory, "." + glob.escape(target[:80]) + ".*"))


def writing_began(directory, target, old_stat):
    """The write has begun: a temporary file beside the target, or the target itself
    changed (a writer that writes in place)."""
    if hidden_temps(directory, target):
        return True
    try:
        st = os.stat(os.path.join(directory, target))
    except FileNotFoundError:
        return True
    return old_stat is not None and (st.st_size, st.st_mtime_ns) != old_stat


def run_to_end(probe, case, directory):
    tool, source, _, device, target = case
    start = time.monotonic()
    proc = subprocess.Popen([probe, tool, source, device], cwd=directory,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    appeared = None
    path = os.path.join(directory, target)
    old_stat = (os.stat(path).st_size, os.stat(path).st_mtime_ns) if os.path.exists(path) else None
    while proc.poll() is None:
        if appeared is None and writing_began(directory, target, old_stat):
            appeared = time.monotonic()
        time.sleep(0.0002)
    end = time.monotonic()
    if proc.returncode != 0:
        sys.exit("kill_writes: the probe failed on %s" % source)
    return (appeared if appeared is not None else start) - start, end - (appeared or start)


def one_kill(probe, case, directory, window_start, window):
    tool, source, _, device, target = case
    path = os.path.join(directory, target)
    with open(path, "wb") as f:
        f.write(OLD)
    st = os.stat(path)
    old_stat = (st.st_size, st.st_mtime_ns)
    proc = subprocess.Popen([probe, tool, source, device], cwd=directory,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wait for the write to begin (its temporary file), then strike within it.
    deadline = time.monotonic() + 30
    while not writing_began(directory, target, old_stat) and proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.0001)
    began = proc.poll() is None
    time.sleep(random.uniform(0, window))
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    return began


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    random.seed(args.seed)
    probe = os.path.abspath(os.path.join(args.build, "tests", "kill_probe"))
    if not os.access(probe, os.X_OK):
        sys.exit("kill_writes: build the kill_probe target first (%s)" % probe)
    failed = False
    for name, case in CASES.items():
        tool, source, make_source, device, target = case
        directory = tempfile.mkdtemp(prefix="tola_kill_")
        try:
            with open(os.path.join(directory, source), "w", newline="") as f:
                f.write(make_source())
            _, window = run_to_end(probe, case, directory)
            with open(os.path.join(directory, target), "rb") as f:
                new = f.read()
            counts = {"old": 0, "new": 0, "truncated": 0}
            struck_while_writing = 0
            for _ in range(args.kills):
                struck_while_writing += one_kill(probe, case, directory, 0, window * 1.1)
                with open(os.path.join(directory, target), "rb") as f:
                    now = f.read()
                counts["old" if now == OLD else "new" if now == new else "truncated"] += 1
            left_after_kills = len(hidden_temps(directory, target))
            run_to_end(probe, case, directory)  # the next run removes what killed runs left
            left = len(hidden_temps(directory, target))
            print("%-18s %d kills (%d while writing, window %.1f ms, file %d bytes): "
                  "old %d, new %d, truncated %d; temporaries left by the kills %d, after the next run %d"
                  % (name, args.kills, struck_while_writing, window * 1000, len(new),
                     counts["old"], counts["new"], counts["truncated"], left_after_kills, left))
            failed |= counts["truncated"] > 0 or left > 0
        finally:
            shutil.rmtree(directory, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
