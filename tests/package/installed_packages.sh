#!/usr/bin/env bash
# Runs as root inside a fresh Debian 12 root, in a folder that holds the built .deb files
# (scripts/package --test puts it there): installs the packages with apt, uses both
# programs as a user would, removes them with apt and checks that nothing of theirs is
# left.
# Usage: installed_packages.sh
set -euo pipefail
cd "$(dirname "$0")"
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)

passed=0
skipped=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
skip() { echo "SKIPPED: $*"; skipped=$((skipped + 1)); }
fail() {
  echo "FAILED: $*" >&2
  echo "packages: $passed passed, 1 failed, $skipped skipped"
  exit 1
}
installed() {  # those of the named packages that are installed
  { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null || true; } |
    awk '$1 == "ii" { print $2 }'
}

gui_deb=(./quillmere_*.deb)
cli_deb=(./quillmere-convert_*.deb)
[[ -e ${gui_deb[0]} ]] || fail "no quillmere package in $(pwd)"
have_cli=false
[[ -e ${cli_deb[0]} ]] && have_cli=true
packages=(quillmere)
$have_cli && packages+=(quillmere-convert)
# No service of a package may start in this root.
printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
chmod +x /usr/sbin/policy-rc.d

# Each package holds exactly these files, apart from directories.
declare -A expected
expected[quillmere]="/usr/bin/quillmere
/usr/share/applications/io.github.quillmere.Quillmere.desktop
/usr/share/doc/quillmere/changelog.gz
/usr/share/doc/quillmere/copyright
/usr/share/icons/hicolor/16x16/apps/quillmere.png
/usr/share/icons/hicolor/32x32/apps/quillmere.png
/usr/share/icons/hicolor/48x48/apps/quillmere.png
/usr/share/icons/hicolor/scalable/apps/quillmere.svg
/usr/share/man/man1/quillmere.1.gz
/usr/share/metainfo/io.github.quillmere.Quillmere.metainfo.xml"
expected[quillmere-convert]="/usr/bin/quillmere-convert
/usr/share/bash-completion/completions/quillmere-convert
/usr/share/doc/quillmere-convert/changelog.gz
/usr/share/doc/quillmere-convert/copyright
/usr/share/locale/zh_CN/LC_MESSAGES/quillmere-convert.mo
/usr/share/man/man1/quillmere-convert.1.gz
/usr/share/man/zh_CN/man1/quillmere-convert.1.gz"

# The command line alone, as on a server: apt brings its libraries and no Qt.
if $have_cli; then
  apt-get install -y -q "${cli_deb[0]}" || fail "apt could not install quillmere-convert alone"
  qt=$(installed 'libqt*' | tr '\n' ' ')
  [[ -z $qt ]] || fail "quillmere-convert brought Qt: $qt"
  pass "quillmere-convert installs alone, without Qt"
else
  skip "quillmere-convert is not built (no such target yet): its checks are left out"
fi

# As on a desktop: apt installs what the packages recommend, so a CJK font comes too.
apt-get install -y -q -o APT::Install-Recommends=true ./*.deb ||
  fail "apt could not install ${packages[*]}"
pass "apt installed ${packages[*]} with everything needed"
font=$(fc-list :lang=zh-cn family) || true
[[ -n $font ]] || fail "no font for Chinese came with quillmere"
pass "a font for Chinese came with quillmere: ${font%%$'\n'*}"

for package in "${packages[@]}"; do
  dpkg -L "$package" >"$work/$package.list"
  files=$(while read -r path; do [[ -d $path ]] || echo "$path"; done <"$work/$package.list" | LC_ALL=C sort)
  [[ $files == "${expected[$package]}" ]] ||
    fail "$package holds other files than expected:"$'\n'"$(diff <(echo "${expected[$package]}") <(echo "$files"))"
  pass "$package holds its $(echo "$files" | wc -l) files"
done
[[ -x /usr/bin/quillmere ]] || fail "/usr/bin/quillmere is not executable"

# A small folder: two text files (the second with 你好 in GBK) and one that is not text.
mkdir -p "$work/songs"
printf 'abc\r\n' >"$work/songs/a.txt"
printf '[ti:\xc4\xe3\xba\xc3]\r\n' >"$work/songs/b.lrc"
printf 'not text' >"$work/songs/c.doc"
expect() {  # file, expected bytes as printf text
  cmp -s "$1" <(printf "$2") || fail "wrong bytes in $1: $(od -An -tx1 "$1" 2>&1 | tr -s ' \n' ' ')"
}

if $have_cli; then
  quillmere-convert "$work/songs" "$work/out" || fail "quillmere-convert exited with $?"
  expect "$work/out/a.txt" '\xff\xfea\0b\0c\0\r\0\n\0'
  expect "$work/out/b.lrc" '\xff\xfe[\0t\0i\0:\0\x60\x4f\x7d\x59]\0\r\0\n\0'
  [[ ! -e $work/out/c.doc ]] || fail "quillmere-convert converted c.doc"
  pass "quillmere-convert converted a folder to the expected bytes"
  page=$(man -w quillmere-convert) || fail "man -w finds no page for quillmere-convert"
  pass "man -w quillmere-convert: $page"
  # Its messages: English by default, the installed catalog's Chinese by locale.
  # The whole help, not a pipe into head: head would leave before the help's
  # last write, which then ends the command with 141 (pipefail fails on it).
  help=$(quillmere-convert --help) || fail "quillmere-convert --help exited with $?"
  [[ $help == "Usage: quillmere-convert "* ]] || fail "quillmere-convert's help begins: ${help%%$'\n'*}"
  help=$(LANGUAGE=zh_CN LC_ALL=C.UTF-8 quillmere-convert --help) ||
    fail "quillmere-convert --help in zh_CN exited with $?"
  [[ $help == "用法: quillmere-convert "* ]] || fail "in zh_CN its help begins: ${help%%$'\n'*}"
  pass "quillmere-convert speaks English, and Chinese under zh_CN"
fi
page=$(man -w quillmere) || fail "man -w finds no page for quillmere"
pass "man -w quillmere: $page"

# The window, offscreen, in the folder: it starts, lists the folder and waits in
# its event loop (its main thread asleep in poll), and is still running then.
(cd "$work/songs" && QT_QPA_PLATFORM=offscreen exec quillmere) >"$work/quillmere.log" 2>&1 &
pid=$!
in_event_loop() {  # the main thread is blocked in poll (7) or ppoll (271)
  local call
  read -r call _ <"/proc/$pid/syscall" 2>/dev/null || return 1
  [[ $call == 7 || $call == 271 ]]
}
deadline=$((SECONDS + 60))
until in_event_loop; do
  kill -0 "$pid" 2>/dev/null ||
    fail "quillmere stopped: $(wait "$pid"; echo "status $?"): $(cat "$work/quillmere.log")"
  ((SECONDS < deadline)) || fail "quillmere did not reach its event loop within 60 s"
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "quillmere stopped: $(cat "$work/quillmere.log")"
kill "$pid"
wait "$pid" || true
pass "quillmere started offscreen and waits in its event loop"

apt-get remove --purge -y -q "${packages[@]}" || fail "apt could not remove ${packages[*]}"
for package in "${packages[@]}"; do
  # Purged: dpkg keeps no record of it, not even its configuration files.
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == [up]n* ]] || fail "$package is still known to dpkg: $status"
  while read -r path; do
    if [[ -L $path || (-e $path && ! -d $path) ]]; then
      fail "$path of $package is left after the removal"
    fi
    # A directory may stay when another package owns it or something else is in it.
    if [[ -d $path && -z $(ls -A "$path") ]] && ! dpkg -S "$path" >/dev/null 2>&1; then
      fail "the empty directory $path of $package is left after the removal"
    fi
  done <"$work/$package.list"
done
pass "no file of ${packages[*]} is left after apt remove --purge"
rm -rf "$work"
echo "packages: $passed passed, 0 failed, $skipped skipped"
