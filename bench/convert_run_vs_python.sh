#!/usr/bin/env bash
# A run over 10,000 lyric files of 2 KiB through ConvertBtnClick (offscreen)
# against a one-process Python script, in one hyperfine run.
# Usage: bench/convert_run_vs_python.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build/default}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out"
python3 - "$work/src" <<'PY'
import os, random, sys
random.seed(936)
hanzi = [bytes([l, t]) for l in range(0xB0, 0xD7) for t in range(0xA1, 0xFF)]
for i in range(10000):
    text = bytearray()
    while len(text) < 2048 - 4:
        text += b"[00:%02d.00]" % (i % 60) + b"".join(random.choices(hanzi, k=20)) + b"\r\n"
    with open(os.path.join(sys.argv[1], "song%05d.lrc" % i), "wb") as f:
        f.write(bytes(text[:2048]))
PY
hyperfine --warmup 1 --runs 10 --prepare "rm -rf $work/out && mkdir $work/out" \
  "$build/bench/convert_run $work/src $work/out" \
  "python3 $here/convert_gbk.py $work/src $work/out"
