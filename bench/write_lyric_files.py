#!/usr/bin/env python3
"""Writes 10,000 lyric files of 2 KiB (song00000.lrc ...) of GBK text into a folder:
time tags and random level-1 hanzi, CR LF line breaks, the same files every time.

    bench/write_lyric_files.py FOLDER
"""
import os
import random
import sys

random.seed(936)
hanzi = [bytes([l, t]) for l in range(0xB0, 0xD7) for t in range(0xA1, 0xFF)]
for i in range(10000):
    text = bytearray()
    while len(text) < 2048 - 4:
        text += b"[00:%02d.00]" % (i % 60) + b"".join(random.choices(hanzi, k=20)) + b"\r\n"
    with open(os.path.join(sys.argv[1], "song%05d.lrc" % i), "wb") as f:
        f.write(bytes(text[:2048]))
