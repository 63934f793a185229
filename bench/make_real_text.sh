#!/usr/bin/env bash
# Writes the corpora of real text the decoders are timed on
# (decoders_vs_encoding_rs.sh), from text Debian packages ship, each about
# 8 MiB (the text repeated, cut at a line), into OUTDIR as NAME.ENCODING, where
# ENCODING is a name -f takes:
#
#   zh-fortunes   fortunes-zh's Chinese fortunes (Simplified), as shipped      cp936 gb18030 utf-8
#   zh-poems      its Tang and Song poems                                      cp936 gb18030 utf-8
#   zh-lyrics     the poems as lyric files: [ti:], [ar:], then each line
#                 after a time tag such as [01:23.45], CR LF                   cp936 gb18030 utf-8
#   zh-novel      the poems' lines run on into indented paragraphs, CR LF:
#                 no ASCII but the line breaks                                 cp936 gb18030 utf-8
#   zh-hant       the fortunes in Traditional characters (opencc s2tw)         cp950 utf-8
#   zh-hant-novel the novel form in Traditional characters                     cp950 utf-8
#   zh-hant-lyrics the lyric files in Traditional characters                   cp950 utf-8
#   ja-messages   the Japanese translations (msgstr) of the installed
#                 packages' message catalogs, /usr/share/locale/ja             cp932 utf-8
#   ko-messages   the same in Korean, /usr/share/locale/ko                     cp949 utf-8
#
# The text is made into each code page by iconv; a line holding a character the
# code page does not have is left out of that code page's corpus (its .utf-8 file
# keeps every line). The fortunes' colours (ESC [ ... m) and the "%" lines between
# fortunes are taken out, and their no-break spaces made spaces.
#
#   bench/make_real_text.sh OUTDIR
#
# Needs the Debian packages fortunes-zh, opencc, gettext (msgunfmt, msgconv),
# libc-bin (iconv) and python3, and installs nothing: it names what is missing
# and stops. SIZE sets the length of each corpus in bytes (default 8388608).
set -euo pipefail
export LC_ALL=C

(($# == 1)) || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$1
size=${SIZE:-8388608}
fortunes=/usr/share/games/fortunes

missing=()
[[ -f $fortunes/chinese && -f $fortunes/tang300 && -f $fortunes/song100 ]] || missing+=(fortunes-zh)
command -v opencc >/dev/null || missing+=(opencc)
command -v msgunfmt >/dev/null && command -v msgconv >/dev/null || missing+=(gettext)
command -v iconv >/dev/null || missing+=(libc-bin)
command -v python3 >/dev/null || missing+=(python3)
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install ${missing[*]})" >&2
  exit 1
fi
for language in ja ko; do
  compgen -G "/usr/share/locale/$language/LC_MESSAGES/*.mo" >/dev/null ||
    { echo "no message catalogs in /usr/share/locale/$language/LC_MESSAGES" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d "$out/.making-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A fortune file as plain text: no colours, no "%" separators, and the no-break
# spaces (U+00A0, which none of the code pages has) made plain spaces.
plain_fortunes() {
  sed -e 's/\x1b\[[0-9;]*m//g' -e '/^%$/d' -e 's/\xc2\xa0/ /g' "$@"
}

# The poems one to a record: the title line (《...》), the author line (作者：...),
# then the verses; records end at "%".
lyrics() {  # lyric files, one after another
  sed -e 's/\x1b\[[0-9;]*m//g' "$@" | awk '
    function tag(seconds) { return sprintf("[%02d:%05.2f]", int(seconds / 60), seconds % 60) }
    /^%$/ { printf "\r\n"; verse = 0; next }
    /^《/ { printf "[ti:%s]\r\n", $0; next }
    /^作者：/ { sub(/^作者：/, ""); printf "[ar:%s]\r\n[by:]\r\n[offset:0]\r\n", $0; next }
    NF { at = 12.5 + verse * 4.37; verse++; printf "%s%s\r\n", tag(at), $0 }'
}

novel() {  # paragraphs of about 400 bytes of verses, each begun by two ideographic spaces
  sed -e 's/\x1b\[[0-9;]*m//g' "$@" | awk '
    /^%$/ || /^《/ || /^作者：/ || !NF { next }
    { gsub(/[ -~]/, ""); paragraph = paragraph $0 }
    length(paragraph) > 400 { printf "　　%s\r\n", paragraph; paragraph = "" }
    END { if (paragraph != "") printf "　　%s\r\n", paragraph }'
}

# Lines of the message catalogs' translations, as UTF-8, catalogs in name order.
messages() {  # language
  local mo
  for mo in /usr/share/locale/"$1"/LC_MESSAGES/*.mo; do
    msgunfmt "$mo" 2>/dev/null | msgconv -t UTF-8 2>/dev/null || true
  done | python3 -c '
import ast, re, sys
# Each msgstr string (after "msgstr" or "msgstr[N]" and its "..." lines),
# unquoted, but the header entry (the one whose msgid is empty).
text = sys.stdin.buffer.read().decode("utf-8", "replace")
out = sys.stdout.buffer
for entry in re.split(r"\n\s*\n", text):
    msgid, msgstrs, current = [], [], None
    for line in entry.splitlines():
        line = line.strip()
        if line.startswith("msgid "):
            current = msgid
            line = line[6:]
        elif line.startswith("msgid_plural "):
            current = None
            continue
        elif line.startswith("msgstr"):
            current = []
            msgstrs.append(current)
            line = line.split(" ", 1)[1]
        elif not line.startswith("\""):
            current = None
            continue
        if current is not None:
            try:
                current.append(ast.literal_eval(line))
            except (SyntaxError, ValueError):
                current.append("")
    if not msgstrs or not "".join(msgid):
        continue
    for parts in msgstrs:
        for piece in "".join(parts).splitlines():
            if piece.strip():
                out.write(piece.encode("utf-8", "replace") + b"\n")
'
}

# Repeats file whole until it is size bytes, then cuts it after the last full
# line. The line break is one byte 0x0A in every encoding here, never part of a
# character.
grow() {  # file
  local copies=$((size / $(stat -c %s "$1") + 1)) i
  for ((i = 0; i < copies; i++)); do cat "$1"; done >"$1.copies"
  head -c "$size" "$1.copies" | sed '$d' >"$1"
  rm "$1.copies"
}

# name.utf-8 and name.ENCODING for each encoding given, of the same lines but
# those the encoding has no character for.
make_corpus() {  # name utf8_file encoding...
  local name=$1 source=$2 encoding
  shift 2
  cp "$source" "$work/$name.utf-8"
  grow "$work/$name.utf-8"
  for encoding in "$@"; do
    # iconv -c leaves out what it cannot convert; a line that comes back with
    # fewer characters than it had loses its place in this corpus.
    iconv -c -f UTF-8 -t "$encoding" "$source" >"$work/encoded" || true
    iconv -f "$encoding" -t UTF-8 "$work/encoded" >"$work/back"
    awk -v encoded="$work/encoded" -v back="$work/back" -v name="$name.$encoding" '
      function characters(line) { return length(line) - gsub(/[\200-\277]/, "", line) }
      { getline bytes <encoded; getline again <back }
      characters($0) == characters(again) { print bytes; next }
      { dropped++ }
      END { if (dropped) printf "%s: %d of %d lines left out\n", name, dropped, NR >"/dev/stderr" }
    ' "$source" >"$work/$name.$encoding"
    grow "$work/$name.$encoding"
  done
}

plain_fortunes "$fortunes/chinese" >"$work/fortunes"
plain_fortunes "$fortunes/tang300" "$fortunes/song100" >"$work/poems"
lyrics "$fortunes/tang300" "$fortunes/song100" >"$work/lyrics"
novel "$fortunes/tang300" "$fortunes/song100" >"$work/novel"
opencc -c s2tw.json -i "$work/fortunes" -o "$work/fortunes-hant"
opencc -c s2tw.json -i "$work/novel" -o "$work/novel-hant"
opencc -c s2tw.json -i "$work/lyrics" -o "$work/lyrics-hant"
messages ja >"$work/ja"
messages ko >"$work/ko"

make_corpus zh-fortunes "$work/fortunes" cp936 gb18030
make_corpus zh-poems "$work/poems" cp936 gb18030
make_corpus zh-lyrics "$work/lyrics" cp936 gb18030
make_corpus zh-novel "$work/novel" cp936 gb18030
make_corpus zh-hant "$work/fortunes-hant" cp950
make_corpus zh-hant-novel "$work/novel-hant" cp950
make_corpus zh-hant-lyrics "$work/lyrics-hant" cp950
make_corpus ja-messages "$work/ja" cp932
make_corpus ko-messages "$work/ko" cp949

mv "$work"/*.utf-8 "$work"/*.cp9* "$work"/*.gb18030 "$out/"
for file in "$out"/*.*; do
  printf '%-26s %9d bytes\n' "${file##*/}" "$(stat -c %s "$file")"
done
