#!/usr/bin/env python3
"""The peer of a conversion run: every .txt/.lrc/.ini file of SOURCE converted
from GBK to UTF-16LE with a byte-order mark into DESTINATION, in one process."""
import codecs
import os
import sys

source, destination = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    if not name.lower().endswith((".txt", ".lrc", ".ini")):
        continue
    with open(os.path.join(source, name), "rb") as f:
        data = f.read()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        continue
    with open(os.path.join(destination, name), "wb") as f:
        f.write(codecs.BOM_UTF16_LE + data.decode("gbk", "replace").encode("utf-16-le"))
