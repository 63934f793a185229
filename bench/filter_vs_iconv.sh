#!/usr/bin/env bash
# The streaming filter "quillmere-convert - -" on 1 GiB of Chinese text through
# a pipe, against iconv -f CP936 -t UTF-16LE in the same pipe (cat FILE | ... >
# /dev/null), in one hyperfine run; then the peak resident memory of each in
# that pipe (GNU time -v).
#
#   bench/filter_vs_iconv.sh [BUILD_DIR]
#
# The text is written to a fresh directory under $BENCH_DIR (default /dev/shm),
# removed at the end. SIZE sets its length (default 1073741824), RUNS the number
# of timed runs (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/bench}")
size=${SIZE:-1073741824}
runs=${RUNS:-5}
program=$build/src/cli/quillmere-convert
for file in "$program" "$build/bench/write_sample_text"; do
  [[ -x $file ]] || { echo "no $file: build first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
done
work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quillmere-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
source=$work/chinese.txt
"$build/bench/write_sample_text" chinese_95 "$size" "$source"

# The same bytes: the mark FF FE, then what iconv writes.
cmp -s <(cat "$source" | "$program" - - | tail -c +3) <(cat "$source" | iconv -f CP936 -t UTF-16LE) ||
  { echo "the outputs differ" >&2; exit 1; }

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  -n quillmere-convert "cat '$source' | '$program' - - > /dev/null" \
  -n iconv "cat '$source' | iconv -f CP936 -t UTF-16LE > /dev/null"
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "median wall time: quillmere-convert %.3f s, iconv %.3f s: %.2f times as fast\n",
           median["quillmere-convert"], median["iconv"], median["iconv"] / median["quillmere-convert"]
  }' "$work/times.csv"

peak() {  # KiB, of the command at the end of the pipe
  cat "$source" | /usr/bin/time -v -o "$work/rss" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/rss"
}
echo "peak resident memory in the pipe: quillmere-convert $(peak "$program" - -) KiB," \
  "iconv $(peak iconv -f CP936 -t UTF-16LE) KiB, for $((size >> 20)) MiB of input"
