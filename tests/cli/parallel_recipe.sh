#!/usr/bin/env bash
# The README's recipe for converting an archive on many machines, run here with
# local jobs only: a hosts file whose one line is "2/:" (two jobs, on this
# machine, without ssh). Each folder is one job; the destination tree must be
# what one recursive run writes, and the job log must hold every job's status.
# Usage: parallel_recipe.sh QUILLMERE_CONVERT
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work  # GNU Parallel keeps its own files there
mkdir -p "$work/bin" && ln -s "$program" "$work/bin/quillmere-convert"
export PATH=$work/bin:$PATH

archive=$work/archive
mkdir -p "$archive/歌手 A/专辑 1" "$archive/歌手 A/专辑 2" "$archive/B/.cache" "$archive/empty"
printf '\xc4\xe3\xba\xc3\r\n' > "$archive/top.txt"
printf '[ti:\xc4\xe3]\r\n' > "$archive/歌手 A/专辑 1/01.lrc"
printf 'abc' > "$archive/歌手 A/专辑 1/02.LRC"
printf '\xff\xfea\x00' > "$archive/歌手 A/专辑 2/utf16.txt"   # refused: this job exits 1
printf 'x' > "$archive/歌手 A/专辑 2/ok.txt"
printf 'hidden' > "$archive/B/.cache/c.txt"
printf 'not text' > "$archive/B/cover.jpg"
printf '2/:\n' > "$work/HOSTS"

# The recipe, as the README gives it.
cd "$archive"
status=0
find . -type d -not -path '*/.*' -print0 |
  parallel -0 --will-cite --sshloginfile "$work/HOSTS" --joblog "$work/convert.log" \
    quillmere-convert -q -j 1 "$archive"/{} "$work/unicode"/{} || status=$?
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
[[ $status == 1 ]] || fail "parallel exited with $status, not 1 (one job failed)"
jobs=$(($(wc -l < convert.log) - 1))
[[ $jobs == 6 ]] || fail "$jobs jobs in the log, not 6 (hidden folders left out)"
failed=$(awk -F'\t' 'NR > 1 && $7 != 0 {print $7 " " $9}' convert.log)
[[ $failed == *"1 "*"专辑 2"* && $(wc -l <<< "$failed") == 1 ]] || fail "failed jobs: $failed"

# The same tree as one recursive run of the whole archive.
quillmere-convert -q -r "$archive" "$work/whole" && fail "the recursive run did not fail"
diff -r "$work/whole" "$work/unicode" || fail "the trees differ"
[[ -f "$work/unicode/歌手 A/专辑 1/01.lrc" && ! -e "$work/unicode/B" && ! -e "$work/unicode/empty" ]] ||
  fail "unexpected destination tree: $(cd "$work/unicode" && find .)"
echo "parallel recipe: $jobs jobs, one failed as expected, trees equal"
