#!/usr/bin/env bash
# quillmere-convert -j 2 over 10,000 lyric files of 2 KiB into a fresh folder,
# against a one-process Python script (bench/convert_gbk.py, codecs "gbk") on
# the same files, in one hyperfine run. Prints hyperfine's figures and the
# ratio of the medians.
#
#   bench/cli_vs_python.sh [BUILD_DIR]
#
# The files go to a fresh directory under $BENCH_DIR (default /tmp: ext4 here;
# the file system is printed), removed at the end. RUNS sets the number of timed
# runs (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/bench}")
runs=${RUNS:-10}
program=$build/src/cli/quillmere-convert
[[ -x $program ]] || { echo "no $program: build first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
here=$(realpath bench)
work=$(mktemp -d "${BENCH_DIR:-/tmp}/quillmere-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "file system: $(stat -f -c %T "$work")"

mkdir -p "$work/src"
python3 "$here/write_lyric_files.py" "$work/src"

# Both write the same files.
"$program" -q -j 2 "$work/src" "$work/ours"
mkdir "$work/python" && python3 "$here/convert_gbk.py" "$work/src" "$work/python"
diff -rq "$work/ours" "$work/python" >/dev/null || { echo "the outputs differ" >&2; exit 1; }

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  --prepare "rm -rf '$work/out' && mkdir '$work/out'" \
  -n quillmere-convert "'$program' -q -j 2 '$work/src' '$work/out'" \
  -n python "python3 '$here/convert_gbk.py' '$work/src' '$work/out'"

awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "median wall time: quillmere-convert -j 2 %.3f s, Python %.3f s: %.2f times as fast\n",
           median["quillmere-convert"], median["python"],
           median["python"] / median["quillmere-convert"]
  }' "$work/times.csv"
