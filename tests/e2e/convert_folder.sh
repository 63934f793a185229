#!/usr/bin/env bash
# End to end, in a real window on Xvfb: start Quillmere in a folder of lyric files,
# open the destination folder in the right-hand panel with a click and the keys
# End and Enter, click 转换, dismiss the summary with Enter, and check the files.
# Usage: convert_folder.sh QUILLMERE_BINARY
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/songs/out"
printf 'abc\r\n' > "$work/songs/a.txt"
printf '[ti:\xc4\xe3\xba\xc3]\r\n' > "$work/songs/b.lrc"   # 你好 in GBK
printf 'not text' > "$work/songs/c.doc"
before=$(cd "$work/songs" && sha256sum a.txt b.lrc c.doc)

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <&"$fd" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

(cd "$work/songs" && exec "$program") >"$work/program.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillmere\(ANSI TO Unicode\)$' | head -1)

click() {  # x y in the window's client area
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
# The destination directory list starts at GroupBox2 (280, 8) + (16, 48); its last
# entry is the only subdirectory, out.
click 350 62
xdotool key --window "$window" End Return
sleep 0.5
click 277 388  # 转换

summary=$(timeout 20 xdotool search --sync --onlyvisible --name '^转换完成$' | head -1)
xdotool windowfocus --sync "$summary" key Return
sleep 0.5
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
