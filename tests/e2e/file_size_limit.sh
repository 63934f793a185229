#!/usr/bin/env bash
# End to end, in a real window on Xvfb: Quillmere runs under a file size limit
# (ulimit -f) smaller than the conversion of a file. The program must not die of
# SIGXFSZ: the write fails, 写入文件失败 is shown, then the summary, and no
# partial file is left.
# Usage: file_size_limit.sh QUILLMERE_BINARY
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/window_session.sh"

mkdir -p "$work/songs/out"
head -c 100000 /dev/zero | tr '\0' 'a' > "$work/songs/big.txt"

start_display
start_program "$program" "$work/songs" "ulimit -f 16"  # 16 KiB
convert_into_last_subfolder
dismiss 提示 || { kill -0 "$program_pid" 2>/dev/null || echo "the program died"; exit 1; }
dismiss 转换完成
kill -0 "$program_pid" || { echo "the program died"; exit 1; }
[ -z "$(ls -A "$work/songs/out")" ] || { echo "a partial file was left"; ls -l "$work/songs/out"; exit 1; }
echo "a file size limit gives a failed write, not a dead program"
