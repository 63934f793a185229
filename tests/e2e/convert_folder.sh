#!/usr/bin/env bash
# End to end, in a real window on Xvfb: start Quillmere in a folder of lyric files,
# open the destination folder in the right-hand panel with a click and the keys
# End and Enter, click 转换, dismiss the summary with Enter, and check the files.
# Usage: convert_folder.sh QUILLMERE_BINARY
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/window_session.sh"

mkdir -p "$work/songs/out"
printf 'abc\r\n' > "$work/songs/a.txt"
printf '[ti:\xc4\xe3\xba\xc3]\r\n' > "$work/songs/b.lrc"   # 你好 in GBK
printf 'not text' > "$work/songs/c.doc"
before=$(cd "$work/songs" && sha256sum a.txt b.lrc c.doc)

start_display
start_program "$program" "$work/songs"
convert_into_last_subfolder
dismiss 转换完成
if xdotool search --onlyvisible --name '^转换完成$' >/dev/null; then
  echo "the summary did not close"; exit 1
fi

expect() {  # file, expected bytes as printf text
  if ! cmp -s "$1" <(printf "$2"); then
    echo "wrong bytes in $1:"; od -An -tx1 "$1" || true; exit 1
  fi
}
expect "$work/songs/out/a.txt" '\xff\xfea\0b\0c\0\r\0\n\0'
expect "$work/songs/out/b.lrc" '\xff\xfe[\0t\0i\0:\0\x60\x4f\x7d\x59]\0\r\0\n\0'
[ ! -e "$work/songs/out/c.doc" ] || { echo "c.doc was converted"; exit 1; }
[ "$(cd "$work/songs" && sha256sum a.txt b.lrc c.doc)" = "$before" ] || { echo "a source changed"; exit 1; }
echo "converted a folder through the window"
