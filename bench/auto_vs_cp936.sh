#!/usr/bin/env bash
# What telling each file's encoding costs: quillmere-convert -f auto against
# -f cp936 on the same code page 936 text, in one hyperfine run of four commands
# (warmup, then RUNS timed runs of each):
#
#   lyrics  a folder of 10,000 lyric files of about 2 KiB: make_real_text.sh's
#           zh-lyrics.cp936 (the Tang and Song poems of fortunes-zh, with time
#           tags, CR LF) cut into files at the end of a poem once past 1,900
#           bytes, the corpus read again from its start as often as need be;
#           "quillmere-convert -f auto SRC DST" against "-f cp936 SRC DST",
#           DST removed before each run
#   big     one file of SIZE bytes (default 268435456): make_real_text.sh's
#           zh-novel.cp936 (the poems run on into paragraphs, CR LF) repeated
#           and cut after its last full line; "quillmere-convert -f auto
#           big.cp936 big.out" against "-f cp936", big.out removed before each run
#
# -f auto reads each file's first 64 KiB to tell its encoding among the
# candidates, then converts as -f with that encoding would. Before the timing,
# both options' outputs are compared (they must be the same files) and what
# -f auto told is printed. Then a Markdown table: each case's mean wall time
# with either option (with its standard deviation), the ratio of the means
# (auto / cp936) and whether it is within the target, 1.2; then the command
# line, the build's commit and the quillmere-convert command lines.
#
#   bench/auto_vs_cp936.sh [-j N] [--candidates LIST] [BUILD_DIR]
#
# -j is given to quillmere-convert in every command (without it, the command's
# own default: one job for each online processor); --candidates to -f auto
# (without it, its default utf-8,cp936,gb18030,cp950). BUILD_DIR defaults to
# build/bench (cmake --preset bench && cmake --build --preset bench --target
# quillmere-convert first). The files go to a fresh directory under $BENCH_DIR;
# by default /dev/shm when it has room for them (about 3 x SIZE + 512 MiB),
# else $TMPDIR or /tmp (the file system is printed). It is removed at the end.
# RUNS sets the number of timed runs (default 15), WARMUP the untimed runs
# before them (default 2).
#
# Needs hyperfine and what make_real_text.sh needs (fortunes-zh, opencc,
# gettext, libc-bin, python3, the ja and ko message catalogs), and installs
# nothing: it names what is missing and stops.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
command_line="bench/auto_vs_cp936.sh${*:+ $*}"

usage() {
  echo "usage: $0 [-j N] [--candidates LIST] [BUILD_DIR]" >&2
  exit 2
}
jobs=
candidates=
build=build/bench
while (($#)); do
  case $1 in
    -j | --jobs) (($# > 1)) || usage; jobs=$2; shift 2 ;;
    -j?*) jobs=${1#-j}; shift ;;
    --candidates) (($# > 1)) || usage; candidates=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) build=$1; shift ;;
  esac
done
[[ -z $jobs || $jobs =~ ^[1-9][0-9]*$ ]] || usage
size=${SIZE:-268435456}
runs=${RUNS:-15}
warmup=${WARMUP:-2}
[[ $size =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ && $warmup =~ ^[0-9]+$ ]] || usage
lyric_files=10000

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install ${missing[*]})" >&2
  exit 1
fi
program=$(realpath -m "$build/src/cli/quillmere-convert")
[[ -x $program ]] || {
  echo "no $program: build first (cmake --preset bench && cmake --build --preset bench --target quillmere-convert)" >&2
  exit 1
}
# The commit of the source the build is of, and whether its src/ has changed since.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
source_at=$(git -C "${source_dir:-.}" rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")
[[ -z $(git -C "${source_dir:-.}" status --porcelain -- src 2>/dev/null) ]] ||
  source_at+=" with changes to src/"

# /dev/shm (memory: no disk writeback in the figures) when it has room.
need=$((3 * size + 512 * 1048576))
if [[ -n ${BENCH_DIR:-} ]]; then
  base=$BENCH_DIR
elif [[ -d /dev/shm && -w /dev/shm ]] && (($(df --output=avail -B1 /dev/shm | tail -n 1) >= need)); then
  base=/dev/shm
else
  base=${TMPDIR:-/tmp}
fi
work=$(mktemp -d "$base/quillmere-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "files in $work ($(stat -f -c %T "$work"))" >&2

# The corpora (make_real_text.sh stops with what is missing); two are kept.
echo "making the text..." >&2
bench/make_real_text.sh "$work/corpora" >/dev/null
mv "$work/corpora/zh-lyrics.cp936" "$work/corpora/zh-novel.cp936" "$work/"
rm -rf "$work/corpora"

# The lyric files: whole lines of the corpus, a file ended after the blank line
# that ends a poem once it holds 1,900 bytes.
mkdir "$work/lyrics"
awk -v corpus="$work/zh-lyrics.cp936" -v folder="$work/lyrics" -v count="$lyric_files" '
  function start() { name = sprintf("%s/song%05d.lrc", folder, files++); bytes = 0 }
  BEGIN {
    start()
    for (;;) {
      lines = 0
      while ((getline line <corpus) > 0) {
        lines++
        printf "%s\n", line >name
        bytes += length(line) + 1
        if (line == "\r" && bytes >= 1900) {
          close(name)
          if (files == count) exit
          start()
        }
      }
      close(corpus)
      if (!lines) { print "no lines in " corpus >"/dev/stderr"; exit 1 }
    }
  }'
rm "$work/zh-lyrics.cp936"
lyric_bytes=$(find "$work/lyrics" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }')

# The big file: the novel corpus whole as often as need be, cut after a full line.
copies=$((size / $(stat -c %s "$work/zh-novel.cp936") + 1))
for ((i = 0; i < copies; i++)); do cat "$work/zh-novel.cp936"; done >"$work/copies"
head -c "$size" "$work/copies" | sed '$d' >"$work/big.cp936"
rm "$work/copies" "$work/zh-novel.cp936"
cat "$work/big.cp936" >/dev/null  # in the page cache

options=(-q)
[[ -n $jobs ]] && options+=(-j "$jobs")
auto=(-f auto)
[[ -n $candidates ]] && auto+=(--candidates "$candidates")
# The commands as hyperfine's shell is given them.
quoted() { printf '%q ' "$@" | sed 's/ $//'; }
lyrics_cp936=$(quoted "$program" "${options[@]}" -f cp936 "$work/lyrics" "$work/out")
lyrics_auto=$(quoted "$program" "${options[@]}" "${auto[@]}" "$work/lyrics" "$work/out")
big_cp936=$(quoted "$program" "${options[@]}" -f cp936 "$work/big.cp936" "$work/big.out")
big_auto=$(quoted "$program" "${options[@]}" "${auto[@]}" "$work/big.cp936" "$work/big.out")

# Both options write the same files; what -f auto told, from its JSON records.
told() {  # JSON records: "N written as ENCODING" or "N OUTCOME: MESSAGE", for each
  sed -n -e 's/.*"type":"file".*"from":"\([^"]*\)".*"outcome":"written".*/written as \1/p' \
    -e 's/.*"type":"file".*"outcome":"\([^"]*\)".*"message":"\([^"]*\)".*/\1: \2/p' "$1" |
    sort | uniq -c | awk '{ count = $1; $1 = ""; printf "%s%d%s", separator, count, $0; separator = ", " }'
}
"$program" "${options[@]}" -f cp936 "$work/lyrics" "$work/lyrics.cp936"
"$program" "${options[@]}" --json "${auto[@]}" "$work/lyrics" "$work/lyrics.auto" >"$work/lyrics.json" ||
  { echo "-f auto failed on the lyric files: $(told "$work/lyrics.json")" >&2; exit 1; }
diff -rq "$work/lyrics.cp936" "$work/lyrics.auto" >/dev/null ||
  { echo "-f auto and -f cp936 wrote different lyric files" >&2; exit 1; }
"$program" "${options[@]}" -f cp936 "$work/big.cp936" "$work/big.out.cp936"
"$program" "${options[@]}" --json "${auto[@]}" "$work/big.cp936" "$work/big.out.auto" >"$work/big.json" ||
  { echo "-f auto failed on the big file: $(told "$work/big.json")" >&2; exit 1; }
cmp -s "$work/big.out.cp936" "$work/big.out.auto" ||
  { echo "-f auto and -f cp936 wrote different files from the big file" >&2; exit 1; }
echo "lyrics: $lyric_files files, $lyric_bytes bytes; -f auto: $(told "$work/lyrics.json")" >&2
echo "big: $(stat -c %s "$work/big.cp936") bytes; -f auto: $(told "$work/big.json")" >&2
rm -rf "$work/lyrics.cp936" "$work/lyrics.auto" "$work/big.out.cp936" "$work/big.out.auto"

# Each run writes into a DST that is not there: removed before, outside the timing.
hyperfine --warmup "$warmup" --runs "$runs" --export-csv "$work/times.csv" \
  -n "lyrics cp936" --prepare "rm -rf '$work/out'" "$lyrics_cp936" \
  -n "lyrics auto" --prepare "rm -rf '$work/out'" "$lyrics_auto" \
  -n "big cp936" --prepare "rm -f '$work/big.out'" "$big_cp936" \
  -n "big auto" --prepare "rm -f '$work/big.out'" "$big_auto"

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
echo
awk -F, -v lyrics="$lyric_files lyric files of about $((lyric_bytes / lyric_files / 1024)) KiB" \
  -v big="one file of $((size / 1048576)) MiB (zh-novel)" '
  NR > 1 { mean[$1] = $2; deviation[$1] = $3 }
  function row(label, name,   ratio) {
    ratio = mean[name " auto"] / mean[name " cp936"]
    printf "| %s | %.3f s ± %.3f | %.3f s ± %.3f | %.3f | ≤ 1.2: %s |\n", label,
           mean[name " cp936"], deviation[name " cp936"], mean[name " auto"],
           deviation[name " auto"], ratio, ratio <= 1.2 ? "met" : "missed"
  }
  END {
    print "| case | -f cp936 mean | -f auto mean | ratio (auto/cp936) | target |"
    print "|---|---|---|---|---|"
    row(lyrics, "lyrics")
    row(big, "big")
  }' "$work/times.csv"
echo
jobs_said="-j $jobs"
[[ -n $jobs ]] || jobs_said="the default -j, $(nproc) online processors"
echo "command line: $command_line (build of $source_at; $jobs_said)"
printf '  %s\n' "$lyrics_cp936" "$lyrics_auto" "$big_cp936" "$big_auto"
