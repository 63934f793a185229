#!/usr/bin/env python3
"""Reads the cp*.bin.gz files beside this script and prints, for each code
page, what a decoder needs to match: the lead bytes, what a lead byte alone,
a lead byte before 00 and a lead byte before a byte that cannot follow it
give, the single bytes 80..FF, and where the default character comes out for
a pair. With --codecs it also counts the pairs on which Python's own codec
for that code page disagrees.

Usage: python3 check_reference.py [--codecs]
"""

import collections
import gzip
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CODE_PAGES = (932, 936, 949, 950)
PYTHON_CODECS = {932: "cp932", 936: "gbk", 949: "cp949", 950: "cp950"}


def load(code_page):
    """Returns (single, pairs): single[b] and pairs[first][second] are tuples of code units."""
    with gzip.open(os.path.join(HERE, "cp%d.bin.gz" % code_page)) as f:
        data = f.read()
    records, pos = [], 0
    while pos < len(data):
        count = data[pos]
        units = data[pos + 1 : pos + 1 + 2 * count]
        if len(units) != 2 * count:
            sys.exit("cp%d: truncated record" % code_page)
        records.append(tuple(int.from_bytes(units[i : i + 2], "little") for i in range(0, len(units), 2)))
        pos += 1 + 2 * count
    if len(records) != 256 + 65536:
        sys.exit("cp%d: %d records, expected 65792" % (code_page, len(records)))
    return records[:256], [records[256 + 256 * b : 512 + 256 * b] for b in range(256)]


def ranges(values):
    spans = []
    for v in values:
        if spans and spans[-1][1] == v - 1:
            spans[-1][1] = v
        else:
            spans.append([v, v])
    return " ".join("%02X" % a if a == b else "%02X-%02X" % (a, b) for a, b in spans)


def runs(values, single):
    """Bytes with their code units, consecutive bytes that map to consecutive units as one span."""
    spans = []
    for b in values:
        u = single[b]
        if spans and spans[-1][1] == b - 1 and len(u) == 1 and spans[-1][3] == (u[0] - 1,):
            spans[-1][1], spans[-1][3] = b, u
        else:
            spans.append([b, b, u, u])
    return [
        "%02X=%s" % (a, units(ua)) if a == b else "%02X-%02X=%s..%s" % (a, b, units(ua), units(ub))
        for a, b, ua, ub in spans
    ]


def units(u):
    return "+".join("U+%04X" % x for x in u) if u else "(fails)"


def common(values):
    return ", ".join("%s x%d" % (units(u), n) for u, n in collections.Counter(values).most_common(3))


def python_decode(codec, raw):
    try:
        return tuple(ord(c) for c in raw.decode(codec))
    except UnicodeDecodeError:
        return None


def report(code_page, with_codecs):
    single, pairs = load(code_page)
    # A lead byte swallows the byte after it; any other byte decodes on its own.
    leads = [b for b in range(256) if len(pairs[b][0x20]) == 1]
    default = single[leads[0]]
    trails = [t for t in range(256) if any(len(pairs[b][t]) == 1 and pairs[b][t] != default for b in leads)]
    print("cp%d" % code_page)
    print("  lead bytes:            %s" % ranges(leads))
    print("  trail bytes that map:  %s" % ranges(trails))
    print("  lead alone:            %s" % common(single[b] for b in leads))
    print("  lead + 00:             %s" % common(pairs[b][0] for b in leads))
    for t in (0x01, 0x20, 0x7F, 0xFF):
        if t not in trails:
            print("  lead + %02X:             %s" % (t, common(pairs[b][t] for b in leads)))
    other = [b for b in range(0x80, 0x100) if b not in leads]
    print("  single bytes 80-FF:    %s" % " ".join(runs(other, single)))
    unmapped = [(b, t) for b in leads for t in trails if pairs[b][t] == default]
    print("  default %s for %d pairs of lead + mapping trail" % (units(default), len(unmapped)))
    odd = [(a, b) for a in range(256) for b in range(256) if a not in leads and pairs[a][b] != single[a] + single[b]]
    print("  non-lead pairs not decoded byte by byte: %d" % len(odd))
    if with_codecs:
        codec = PYTHON_CODECS[code_page]
        differ = []
        for b in leads:
            for t in range(1, 256):
                theirs = python_decode(codec, bytes((b, t)))
                if theirs is None and pairs[b][t] == default:
                    continue
                if theirs != pairs[b][t]:
                    differ.append((b, t, theirs))
        print("  pairs where Python's %s differs: %d" % (codec, len(differ)))
        for b, t, theirs in differ[:: max(1, len(differ) // 5)][:5]:
            print("    %02X%02X: %s here, %s there" % (b, t, units(pairs[b][t]), units(theirs or ())))


def main():
    with_codecs = "--codecs" in sys.argv[1:]
    for code_page in CODE_PAGES:
        report(code_page, with_codecs)


if __name__ == "__main__":
    main()
