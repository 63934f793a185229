# Shared by the end-to-end scripts (sourced): a scratch folder, Xvfb, the program
# started in a folder, and clicks and keys sent with xdotool. Everything started
# is ended on exit.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 20 number <&"$display_fd" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# start_program PROGRAM FOLDER [COMMAND...]: COMMAND (a shell command, such as a
# ulimit) runs first in the program's own shell. Sets program_pid and window.
start_program() {
  local program=$1 folder=$2
  shift 2
  (cd "$folder" && eval "${*:-:}" && exec "$program") >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillmere\(ANSI TO Unicode\)$' | head -1)
}

# X delivers events in order: what a click or a key does is done before the next
# event is handled, so none needs a pause after it.
click() {  # x y in the window's client area
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# The destination directory list starts at GroupBox2 (280, 8) + (16, 48); its last
# entry is the folder's last subdirectory. Opens it, then clicks 转换.
convert_into_last_subfolder() {
  click 350 62
  xdotool key --window "$window" End Return
  click 277 388  # 转换
}

# dismiss TITLE: waits (10 s at most) for a box of that title, presses Enter in
# it, and waits (10 s at most) until it has gone.
dismiss() {
  local box
  box=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) || {
    echo "no box \"$1\" came"; return 1; }
  xdotool windowfocus --sync "$box" key Return
  local deadline=$((SECONDS + 10))
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "the box \"$1\" did not close"; return 1; }
    sleep 0.1
  done
}
