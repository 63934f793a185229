#!/usr/bin/env bash
# A run over 10,000 lyric files of 2 KiB through ConvertBtnClick (offscreen)
# against a one-process Python script, in one hyperfine run.
# Usage: bench/convert_run_vs_python.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build/bench}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out"
python3 "$here/write_lyric_files.py" "$work/src"
hyperfine --warmup 1 --runs 10 --prepare "rm -rf $work/out && mkdir $work/out" \
  "$build/bench/convert_run $work/src $work/out" \
  "python3 $here/convert_gbk.py $work/src $work/out"
