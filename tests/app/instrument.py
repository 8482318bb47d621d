#!/usr/bin/env python3
"""Writes a test instrument: a WAV of a sine and an SFZ file with one looped region
over it at a given key centre.

  instrument.py FOLDER NAME HZ KEYCENTRE

makes FOLDER/NAME.wav (one second, mono, 16-bit, 44.1 kHz, peak half of full scale;
choose HZ with a whole number of cycles in the second so the loop is seamless) and
FOLDER/NAME.sfz. A key k then sounds at HZ * 2 ** ((k - KEYCENTRE) / 12).
"""
import math
import os
import struct
import sys

RATE = 44100


def wav_bytes(frequency):
    frames = [int(round(16384 * math.sin(2 * math.pi * frequency * i / RATE))) for i in range(RATE)]
    data = struct.pack(f"<{len(frames)}h", *frames)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    folder, name, frequency, key_centre = argv[1], argv[2], float(argv[3]), int(argv[4])
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".wav"), "wb") as f:
        f.write(wav_bytes(frequency))
    with open(os.path.join(folder, name + ".sfz"), "w") as f:
        f.write(f"<region> sample={name}.wav pitch_keycenter={key_centre}"
                f" loopmode=loop_continuous loopstart=0 loopend={RATE - 1}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
