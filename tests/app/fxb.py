#!/usr/bin/env python3
"""Reads and edits bank files (FXB) of the instrument.

  fxb.py show FILE                      prints the header and every named slot
  fxb.py expect FILE SLOT FOLDER NAME   fails unless the file is a whole bank whose
                                        record SLOT names the instrument FOLDER + NAME
  fxb.py derive IN OUT SLOT PATCHNAME INSTRUMENT [SLOT PATCHNAME INSTRUMENT ...]
                                        copies IN to OUT, giving each SLOT a copy of
                                        record 0 under a new patch name and
                                        instrument file name (same folder)

Layout: a 160-byte big-endian container header ("CcnK", "FBCh", identifier "VLMR",
chunk size 1,635,880) and the chunk: a 40-byte little-endian header and 128 records
of 12,780 bytes, each with its name in bytes 0..31, the instrument folder in
11,560..12,559 and the file name in 12,560..12,779.
"""
import struct
import sys

HEADER = 160
CHUNK = 1635880
CHUNK_HEADER = 40
RECORD = 12780
SLOTS = 128
NAME = (0, 32)
FOLDER = (11560, 1000)
FILE = (12560, 220)


def text(record, field):
    raw = record[field[0]:field[0] + field[1]]
    return raw.split(b"\0", 1)[0].decode("latin-1")


def put(record, field, value):
    raw = value.encode("latin-1")
    if len(raw) >= field[1]:
        raise ValueError(f"'{value}' does not fit {field[1]} bytes")
    record[field[0]:field[0] + field[1]] = raw + bytes(field[1] - len(raw))


class Bank:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = bytearray(f.read())
        problems = []
        if len(self.data) != HEADER + CHUNK:
            problems.append(f"{len(self.data)} bytes, not {HEADER + CHUNK}")
        if self.data[0:4] != b"CcnK" or self.data[8:12] != b"FBCh":
            problems.append("not a bank container")
        if self.data[16:20] != b"VLMR":
            problems.append(f"identifier {bytes(self.data[16:20])!r}")
        if len(self.data) >= HEADER and struct.unpack(">I", self.data[156:160])[0] != CHUNK:
            problems.append("wrong chunk size")
        if problems:
            raise ValueError(f"{path}: " + "; ".join(problems))
        self.count, self.records, self.current = struct.unpack("<iii", self.data[HEADER:HEADER + 12])

    def record(self, slot):
        at = HEADER + CHUNK_HEADER + slot * RECORD
        return self.data[at:at + RECORD]

    def set_record(self, slot, record):
        at = HEADER + CHUNK_HEADER + slot * RECORD
        self.data[at:at + RECORD] = record


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    command = argv[1]
    try:
        bank = Bank(argv[2])
    except (OSError, ValueError) as e:
        print(e)
        return 1
    if command == "show":
        print(f"controllers {bank.count}, records {bank.records}, current {bank.current}")
        for slot in range(SLOTS):
            r = bank.record(slot)
            if text(r, FOLDER) or text(r, FILE) or slot < 2:
                print(f"{slot}: '{text(r, NAME)}' '{text(r, FOLDER)}' '{text(r, FILE)}'")
        return 0
    if command == "expect":
        slot, folder, name = int(argv[3]), argv[4], argv[5]
        r = bank.record(slot)
        got = (text(r, FOLDER), text(r, FILE))
        if got != (folder, name):
            print(f"slot {slot} names folder '{got[0]}' and file '{got[1]}', expected '{folder}' and '{name}'")
            return 1
        print(f"slot {slot} ('{text(r, NAME)}') names {folder}{name}")
        return 0
    if command == "derive":
        out, rest = argv[3], argv[4:]
        if len(rest) % 3 != 0:
            print(__doc__, file=sys.stderr)
            return 2
        for i in range(0, len(rest), 3):
            slot, patch_name, instrument = int(rest[i]), rest[i + 1], rest[i + 2]
            r = bytearray(bank.record(0))
            put(r, NAME, patch_name)
            put(r, FILE, instrument)
            bank.set_record(slot, r)
        with open(out, "wb") as f:
            f.write(bank.data)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
