#!/usr/bin/env bash
# Lists a directory of 100,000 text files with a folder panel's file list and with
# find, in one hyperfine run. Usage: bench/list_files_vs_find.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && seq -f 'lyric%06g.txt' 1 100000 | xargs touch)
hyperfine --warmup 2 --runs 15 \
  "$build/bench/list_files $dir" \
  "find $dir -maxdepth 1 -type f"
