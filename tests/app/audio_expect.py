#!/usr/bin/env python3
"""Waits for what the audio tap's log (audio_tap.py) reports.

  audio_expect.py LOG tone FROM HZ [TIMEOUT]
      waits until, after window FROM, five windows in a row are above -50 dBFS;
      then checks that their frequency is HZ within 0.5 % (a semitone is 6 %)
  audio_expect.py LOG silence FROM [TIMEOUT]
      waits until, after window FROM, ten windows in a row are below -90 dBFS
  audio_expect.py LOG count
      prints the number of windows logged so far (the FROM of a later call)

Exits 0 when the expectation holds, 1 otherwise, with a line saying what was heard.
"""
import sys
import time

LOUD_DB = -50.0
QUIET_DB = -90.0


def windows(path, start):
    rows = []
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) != 3:
                    continue  # a line still being written
                index, level, frequency = int(parts[0]), float(parts[1]), float(parts[2])
                if index >= start:
                    rows.append((index, level, frequency))
    except FileNotFoundError:
        pass
    return rows


def run_of(rows, test, length):
    run = []
    for row in rows:
        run = run + [row] if test(row) else []
        if len(run) == length:
            return run
    return None


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, what = argv[1], argv[2]
    if what == "count":
        rows = windows(path, 0)
        print(rows[-1][0] + 1 if rows else 0)
        return 0
    start = int(argv[3])
    if what == "tone":
        expected = float(argv[4])
        timeout = float(argv[5]) if len(argv) > 5 else 20.0
    elif what == "silence":
        timeout = float(argv[4]) if len(argv) > 4 else 20.0
    else:
        print(__doc__, file=sys.stderr)
        return 2
    deadline = time.monotonic() + timeout
    while True:
        rows = windows(path, start)
        if what == "tone":
            run = run_of(rows, lambda r: r[1] > LOUD_DB, 5)
            if run:
                heard = sorted(r[2] for r in run)[len(run) // 2]
                level = max(r[1] for r in run)
                if abs(heard - expected) <= expected * 0.005:
                    print(f"heard {heard:.2f} Hz at {level:.1f} dBFS (expected {expected:.2f} Hz)")
                    return 0
                print(f"heard {heard:.2f} Hz at {level:.1f} dBFS, expected {expected:.2f} Hz; "
                      f"windows {[(r[0], r[1], r[2]) for r in run]}")
                return 1
        else:
            if run_of(rows, lambda r: r[1] < QUIET_DB, 10):
                print("silent")
                return 0
        if time.monotonic() > deadline:
            loudest = max((r[1] for r in rows), default=None)
            print(f"no {what} within {timeout:.0f} s after window {start}: {len(rows)} windows, "
                  f"loudest {loudest} dBFS")
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
