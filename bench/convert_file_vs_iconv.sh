#!/usr/bin/env bash
# Whole-file conversion as a process: ConvertFileToUnicode (bench/convert_file_bench)
# against `iconv -f CP936 -t UTF-16LE` on the same 256 MiB file of Chinese text (95%
# Chinese, CR LF line breaks), both reading a file in the page cache and writing a new
# file next to it. Prints hyperfine's figures, the ratio of the medians, and the
# peak resident memory of each against the file's length. A third row runs the same
# conversion with the decoding kernel named by BEFORE_KERNEL (default ssse3, the
# fastest before the AVX-512 kernel), so that a kernel's gain reads off one run.
#
#   bench/convert_file_vs_iconv.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/bench (cmake --preset bench && cmake --build --preset bench first). The files go to a
# fresh directory under $BENCH_DIR, by default /dev/shm (memory: no disk writeback
# to make the figures jitter); it is removed at the end. SIZE sets the file's length
# in bytes (default 268435456), RUNS the number of timed runs (default 15).
# Installs hyperfine and GNU time (Debian packages) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
size=${SIZE:-268435456}
runs=${RUNS:-15}
before=${BEFORE_KERNEL:-ssse3}
for program in convert_file_bench write_sample_text; do
  [[ -x "$build/bench/$program" ]] || { echo "no $build/bench/$program: build first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
done

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})); then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quillmere-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
convert=$(realpath "$build/bench/convert_file_bench")
source="$work/chinese.txt"
"$build/bench/write_sample_text" chinese_95 "$size" "$source"
cat "$source" >/dev/null  # in the page cache

# Same text: our output is the mark FF FE, then what iconv writes.
"$convert" "$source" "$work/ours.txt"
iconv -f CP936 -t UTF-16LE "$source" >"$work/iconv.txt"
if ! cmp -s <(tail -c +3 "$work/ours.txt") "$work/iconv.txt"; then
  echo "the two outputs differ" >&2
  exit 1
fi

# Each run writes a new file: the old one is removed before, outside the timing.
hyperfine --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  -n ConvertFileToUnicode --prepare "rm -f '$work/ours.txt'" "'$convert' '$source' '$work/ours.txt'" \
  -n "ConvertFileToUnicode ($before)" --prepare "rm -f '$work/ours.txt'" \
  "env QUILLMERE_KERNEL='$before' '$convert' '$source' '$work/ours.txt'" \
  -n iconv --prepare "rm -f '$work/iconv.txt'" "iconv -f CP936 -t UTF-16LE '$source' > '$work/iconv.txt'"

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "median wall time: ConvertFileToUnicode %.3f s, iconv %.3f s, ratio %.2f\n",
           median["ConvertFileToUnicode"], median["iconv"],
           median["ConvertFileToUnicode"] / median["iconv"]
    printf "with the %s kernel: %.3f s, %.2f of iconv; the default kernel takes %.2f of its time\n",
           before, median[name], median[name] / median["iconv"],
           median["ConvertFileToUnicode"] / median[name]
  }' before="$before" name="ConvertFileToUnicode ($before)" "$work/times.csv"

peak() {  # peak resident memory of a command, in KiB, as GNU time -v gives it
  rm -f "$work/ours.txt" "$work/iconv.txt"
  /usr/bin/time -v -o "$work/rss" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/rss"
}
ours_kib=$(peak "$convert" "$source" "$work/ours.txt")
iconv_kib=$(peak sh -c 'exec iconv -f CP936 -t UTF-16LE "$1" > "$2"' sh "$source" "$work/iconv.txt")
awk -v size="$size" -v ours="$ours_kib" -v iconv="$iconv_kib" 'BEGIN {
  printf "peak resident memory: ConvertFileToUnicode %d KiB (%.2f x the file), iconv %d KiB (%.2f x)\n",
         ours, ours * 1024 / size, iconv, iconv * 1024 / size
}'
