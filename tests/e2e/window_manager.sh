#!/usr/bin/env bash
# End to end under a real window manager (openbox on Xvfb), as a user meets the
# window: Enter on the focused 转换 button, a notice that stays with the main
# window and is wide enough for its caption, no maximise action, a long run with
# its progress window and 取消, and the window kept on a small scaled screen.
# Every step waits for the state it needs (a window, its state), never a set time.
# Usage: window_manager.sh QUILLMERE_BINARY
# With QUILLMERE_E2E_SHOTS set to a folder, screenshots are left there.
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
shots=${QUILLMERE_E2E_SHOTS:-}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

# A display number picked at random, far from :0: X clients reach a server first
# through an abstract socket, which one with the same number started in another
# mount namespace may hold.
number=""
for _ in $(seq 10); do
  try=$((200 + RANDOM % 3000))
  [ -e "/tmp/.X$try-lock" ] && continue
  exec {fd}<> <(:)
  Xvfb ":$try" -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  if read -r -t 20 number <&"$fd"; then
    pids+=($xvfb)
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  number=""
done
[ -n "$number" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_until() {  # command...: true once the command succeeds, polled until 90 s have passed
  # (a deadline for a failure only: on a loaded machine a start may take long)
  local deadline=$((SECONDS + 90))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
# openbox names its check window once it manages new windows: one mapped sooner stays bare.
wm_ready() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
  [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q Openbox
}
wait_until wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"

main_title='^Quillmere\(ANSI TO Unicode\)$'
start() {  # folder [environment...]: starts the program there, sets $window
  local folder=$1
  shift
  (cd "$folder" && exec env "$@" "$program") >>"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  window=$(find_window "$main_title") || fail "the main window did not appear"
  wait_until managed "$window" || fail "openbox did not manage the main window"
}
managed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
stop() { kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; }
find_window() {  # pattern: the id of a visible window whose title matches, within 20 s
  # Searched again and again rather than with --sync: a window that goes while
  # xdotool looks at it (the progress window as the summary opens, the last
  # program's windows) makes the search die with BadWindow.
  local id deadline=$((SECONDS + 20))
  until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
  echo "$id"
}
wait_for() { find_window "^$1\$"; }  # title: the visible window with that exact title
state() { xprop -id "$1" WM_STATE | sed -n 's/.*window state: //p'; }

# --- The main window: no maximise, Enter on the focused button.
mkdir -p "$work/same"
printf 'a' >"$work/same/a.txt"
printf 'b' >"$work/same/$(printf '\xc4\xe3\xba\xc3').txt"  # 你好 in GBK
start "$work/same"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
echo "main window: $actions"
case "$actions" in *MAXIMIZE*) fail "the window can be maximised" ;; esac
case "$actions" in *MINIMIZE*) ;; *) fail "the window cannot be minimised" ;; esac
motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
functions=$(echo "$motif" | cut -d, -f2)
(((functions & 0x10) == 0)) || fail "the maximise function is asked for: $motif"
shot main-window

# Focus on 转换 from the source directory list (Shift+Tab), then Enter.
xdotool mousemove --window "$window" 60 70 click 1
xdotool key --window "$window" shift+Tab Return
notice=$(wait_for 提示) || fail "Enter on 转换 showed no notice"
[ -n "$notice" ] || fail "Enter on 转换 showed no notice"
shot notice
transient=$(xprop -id "$notice" WM_TRANSIENT_FOR | sed 's/.*# //')
[ "$((transient))" = "$((window))" ] || fail "the notice is transient for $transient, not $window"
width=$(xwininfo -id "$notice" | sed -n 's/ *Width: //p')
((width >= 150)) || fail "the notice is $width px wide"
# Minimised, the notice takes the main window with it, and comes back with it.
is_state() { [ "$(state "$1")" = "$2" ]; }
xdotool windowminimize --sync "$notice"
wait_until is_state "$window" Iconic || fail "the notice was minimised on its own"
xdotool windowactivate --sync "$window"
wait_until is_state "$notice" Normal || fail "the notice did not come back with the window"
xdotool windowactivate --sync "$notice" key Return
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
wait_until gone '^提示$' || fail "the notice did not close"
stop

# --- A long run: its progress window, 取消, the summary.
# 5000 small files, then zz.txt, whose destination is there already and locked
# by another program (flock): the run waits for that lock, its window painted,
# until 取消 ends the wait, so it lasts until the test has clicked whatever the
# machine's speed.
mkdir -p "$work/many/out"
for i in $(seq 5000); do printf 'line %d\r\n' "$i" >"$work/many/song$i.lrc"; done
printf 'new' >"$work/many/zz.txt"
printf 'old' >"$work/many/out/zz.txt"
exec {lock}<"$work/many/out/zz.txt"
flock "$lock"
start "$work/many"
xdotool mousemove --window "$window" 350 62 click 1  # the destination's first entry
xdotool key --window "$window" End Return            # its last: out
# X delivers the events in order: the panel has entered out before 转换 is clicked.
xdotool mousemove --window "$window" 277 388 click 1  # 转换
progress=$(wait_for 正在转换) || fail "no progress window"
shot progress
geometry() {  # window: x y width height
  xwininfo "$@" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'
}
read -r px py pw ph < <(geometry -id "$progress")
read -r mx my mw mh < <(geometry -id "$window")
((px >= mx && px + pw <= mx + mw && py >= my && py + ph <= my + mh)) ||
  fail "the progress window is not over the main window"
xdotool mousemove "$((px + pw / 2))" "$((py + ph - 22))" click 1  # 取消
summary=$(wait_for 转换完成) || fail "no summary after 取消"
shot summary
exec {lock}<&-
small_done=$(find "$work/many/out" -name 'song*' | wc -l)
# Stopped among the small files (a slow build) or at the lock, never past it:
# the locked file keeps its old text.
[ "$(cat "$work/many/out/zz.txt")" = old ] || fail "the locked destination was replaced"
((small_done <= 5000)) || fail "after 取消: $small_done small files"
# Every file left is whole, and no temporary file is left behind.
wrong=$( ((small_done == 0)) || stat -c '%s %n' "$work/many/out"/song* | awk '{
  name = $2; sub(/.*\//, "", name)
  n = name; gsub(/[^0-9]/, "", n); want = 2 + 2 * (length("line " n) + 2)
  if ($1 != want) print name, $1, want }')
[ -z "$wrong" ] || fail "files not whole: $wrong"
hidden=$(find "$work/many/out" -name '.*' | wc -l)
((hidden == 0)) || fail "$hidden hidden files left in the destination"
# The bytes of one of them (whichever 取消 left: the list is in the panel's order).
sample=$(find "$work/many/out" -name 'song*' -print -quit)
if [ -n "$sample" ]; then
  n=$(basename "$sample" .lrc)
  n=${n#song}
  cmp -s "$sample" <(printf '\xff\xfe'; printf 'line %d\r\n' "$n" | iconv -f ASCII -t UTF-16LE) ||
    fail "$(basename "$sample") has the wrong bytes"
fi
xdotool windowactivate --sync "$summary" key Return
wait_until gone '^转换完成$' || fail "the summary did not close"
echo "取消 after $small_done small files"
stop

# --- A small screen: 1280 x 900 at a scale of 1.5 has no room at 450, 256.
start "$work/same" QT_SCALE_FACTOR=1.5
read -r fx fy fw fh < <(geometry -frame -id "$window")
shot scaled
echo "scaled window with its frame: ${fw}x${fh} at $fx,$fy"
((fx >= 0 && fy >= 0 && fx + fw <= 1280 && fy + fh <= 900)) || fail "the window is off the screen"
stop
echo "the window behaves under a window manager"
