#!/usr/bin/env python3
"""Reads the app's audio output from a named pipe and writes what it hears to a log.

  audio_tap.py FIFO LOG

The pipe carries interleaved 16-bit little-endian stereo at 44,100 frames a second
(the test's ALSA set-up converts to that). The app's sound device does not pace
itself, so the reader does: it takes the frames no faster than real time, which keeps
the app's audio thread at its normal rate and the machine free for the rest of the
test. Every 0.1 s of audio becomes one log line:

  <window index> <level of the left channel, dB full scale> <frequency in Hz or 0>

The frequency comes from the rising zero crossings of the window, interpolated
between samples. When the writer closes the pipe (the app reopened its device) the
reader opens it again; it runs until it is killed.
"""
import math
import os
import struct
import sys
import time

RATE = 44100
WINDOW = RATE // 10
FRAME_BYTES = 4


def analyse(left):
    energy = sum(x * x for x in left)
    rms = math.sqrt(energy / len(left)) / 32768.0
    level = 20.0 * math.log10(rms) if rms > 0 else -200.0
    crossings = []
    for i in range(1, len(left)):
        a, b = left[i - 1], left[i]
        if a < 0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    frequency = 0.0
    if len(crossings) >= 3:
        frequency = (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])
    return level, frequency


def read_exactly(stream, count):
    data = bytearray()
    while len(data) < count:
        chunk = stream.read(count - len(data))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    fifo, log_path = argv[1], argv[2]
    index = 0
    with open(log_path, "w", buffering=1) as log:
        while True:
            with open(fifo, "rb", buffering=0) as stream:
                start = time.monotonic()
                frames = 0
                while True:
                    data = read_exactly(stream, WINDOW * FRAME_BYTES)
                    if data is None:
                        break
                    samples = struct.unpack(f"<{WINDOW * 2}h", data)
                    level, frequency = analyse(samples[0::2])
                    log.write(f"{index} {level:.1f} {frequency:.2f}\n")
                    index += 1
                    frames += WINDOW
                    ahead = start + frames / RATE - time.monotonic()
                    if ahead > 0:
                        time.sleep(ahead)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except KeyboardInterrupt:
        sys.exit(0)
