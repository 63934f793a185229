#!/usr/bin/env bash
# make_reference.sh: regenerate the MultiByteToWideChar reference data in
# this folder, cp932.bin.gz, cp936.bin.gz, cp949.bin.gz and cp950.bin.gz.
#
# Each file is the gzipped output of multibyte_probe.c for that code page
# (record format in README.md). The probe is built with mingw-w64 and run
# under Wine, so the data is what Wine's MultiByteToWideChar gives.
#
# Made with these Debian 12 packages (dpkg-query -W wine64 mingw-w64):
#   wine64     8.0~repack-4
#   mingw-w64  10.0.0-3
#   (gcc-mingw-w64-x86-64-win32 12.2.0-14+deb12u1+25.2+b1)
#
# To run it (as root, or with sudo for the install step):
#   apt-get install -y --no-install-recommends wine64 mingw-w64 gzip python3
#   bash tests/code_pages/reference/make_reference.sh
#
# It needs no display. The Wine prefix and the built probe live in a
# temporary folder that is removed at the end. Output is gzip -9n, so the
# same packages give byte-identical files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
code_pages=(932 936 949 950)

cc="${CC_MINGW:-x86_64-w64-mingw32-gcc}"
if [[ -n "${WINE64:-}" ]]; then
  wine="$WINE64"
elif command -v wine64 >/dev/null 2>&1; then
  wine="$(command -v wine64)"
elif [[ -x /usr/lib/wine/wine64 ]]; then
  wine=/usr/lib/wine/wine64
else
  echo "make_reference.sh: wine64 not found (apt-get install wine64)" >&2
  exit 1
fi
if command -v wineserver64 >/dev/null 2>&1; then
  wineserver="$(command -v wineserver64)"
elif [[ -x /usr/lib/wine/wineserver64 ]]; then
  wineserver=/usr/lib/wine/wineserver64
else
  wineserver=""
fi
command -v "$cc" >/dev/null 2>&1 || {
  echo "make_reference.sh: $cc not found (apt-get install mingw-w64)" >&2
  exit 1
}
command -v python3 >/dev/null 2>&1 || {
  echo "make_reference.sh: python3 is needed to check the output" >&2
  exit 1
}

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# Skip the Mono and Gecko install prompts when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
  if [[ -n "$wineserver" && -d "$WINEPREFIX" ]]; then
    "$wineserver" -k >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "building multibyte_probe.exe" >&2
"$cc" -O2 -Wall -Wextra -o "$work/multibyte_probe.exe" "$here/multibyte_probe.c"

echo "creating a Wine prefix" >&2
"$wine" wineboot.exe --init </dev/null >/dev/null 2>&1 || true
if [[ -n "$wineserver" ]]; then
  "$wineserver" -w
fi

# Parse a probe dump: exactly 65,792 records, each a count byte followed by
# that many little-endian code units, and nothing after the last one.
check_dump() {
  python3 - "$1" <<'EOF'
import sys

data = open(sys.argv[1], "rb").read()
pos = 0
records = 0
while pos < len(data):
    count = data[pos]
    pos += 1 + 2 * count
    records += 1
if pos != len(data):
    sys.exit("truncated record at the end (%d records)" % records)
if records != 256 + 65536:
    sys.exit("expected 65792 records, found %d" % records)
EOF
}

for cp in "${code_pages[@]}"; do
  echo "probing code page $cp" >&2
  raw="$work/cp$cp.bin"
  "$wine" "$work/multibyte_probe.exe" "$cp" </dev/null >"$raw"
  if ! check_dump "$raw"; then
    echo "make_reference.sh: bad output for code page $cp" >&2
    exit 1
  fi
  gzip -9n <"$raw" >"$work/cp$cp.bin.gz"
done

for cp in "${code_pages[@]}"; do
  mv -f "$work/cp$cp.bin.gz" "$here/cp$cp.bin.gz"
  echo "wrote $here/cp$cp.bin.gz" >&2
done
