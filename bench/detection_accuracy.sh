#!/usr/bin/env bash
# How often -f auto tells a file's encoding right, against uchardet, Python's
# chardet and ICU's detector on the same files: the samples
# make_detection_samples.py writes from text Debian packages ship (2 to 256
# characters of Chinese fortunes and poems, and of message catalogs' Chinese,
# Japanese and Korean, as cp936, gb18030, cp950 and utf-8), and pieces of binary
# files named .txt.
#
# Each file is given whole to each detector: ours is detect_files (Detect among
# the candidates, by default utf-8, cp936, gb18030, cp950), uchardet is Debian's
# command "uchardet FILE...", chardet is chardet.detect(bytes)["encoding"] and
# ICU is icu.CharsetDetector(bytes).detect().getName() (python3-icu), both in
# one /usr/bin/python3 process over all the files. An answer is
#
#   right      when the file's bytes read in the encoding it names (Python's
#              codec of that name, strictly) give exactly the sample's text; for
#              a binary file only "uncertain" is right
#   wrong      when they give another text, cannot be read in it, or it names no
#              encoding Python has
#   uncertain  when ours says uncertain, uchardet "unknown", chardet None, or
#              ICU finds no match
#
# Prints Markdown tables: for each length (and the binary files) and each
# detector the shares of right, wrong and uncertain answers; with --detail also
# for each encoding and language; then the answers each peer got most often
# wrong, the command and the samples' counts.
#
#   bench/detection_accuracy.sh [--set measure|tune] [--detail] [--per-cell N]
#                               [--seed S] [--candidates NAME,...] [--keep]
#                               [BUILD_DIR]
#
# --set tune measures on the text the model is built from instead of the text
# held out from it (make_detection_samples.py says which is which); --per-cell
# sets the samples of each encoding, language and length (default 300); --seed
# the draw (default 1); --candidates is passed to detect_files. BUILD_DIR
# defaults to build/bench: configured with the bench preset there if it is not
# yet, and detect_files built (or brought up to date) in it with one job. The
# samples go to a fresh directory under $BENCH_DIR (default /dev/shm), removed
# at the end unless --keep is given: then it is named on standard error, with
# the samples and their manifest.tsv in samples/ and each detector's answers in
# DETECTOR.tsv.
#
# Needs cmake, uchardet, python3-chardet, python3-icu, and what
# make_detection_samples.py needs (fortunes-zh, opencc, libc-l10n, gnupg-l10n),
# and installs nothing: it names what is missing and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
command_line="bench/detection_accuracy.sh${*:+ $*}"

usage() {
  echo "usage: $0 [--set measure|tune] [--detail] [--per-cell N] [--seed S] [--candidates NAME,...] [--keep] [BUILD_DIR]" >&2
  exit 2
}
set_name=measure
detail=0
keep=0
per_cell=300
seed=1
candidates=()
build=build/bench
while (($#)); do
  case $1 in
    --set) (($# > 1)) || usage; set_name=$2; shift 2 ;;
    --detail) detail=1; shift ;;
    --keep) keep=1; shift ;;
    --per-cell) (($# > 1)) || usage; per_cell=$2; shift 2 ;;
    --seed) (($# > 1)) || usage; seed=$2; shift 2 ;;
    --candidates) (($# > 1)) || usage; candidates=(--candidates "$2"); shift 2 ;;
    -*) usage ;;
    *) build=$1; shift ;;
  esac
done
[[ $set_name == measure || $set_name == tune ]] || usage
[[ $per_cell =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]+$ ]] || usage

python=/usr/bin/python3
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v uchardet >/dev/null || missing+=(uchardet)
[[ -x $python ]] || missing+=(python3)
[[ -x $python ]] && "$python" -c 'import chardet' 2>/dev/null || missing+=(python3-chardet)
[[ -x $python ]] && "$python" -c 'import icu' 2>/dev/null || missing+=(python3-icu)
[[ -f /usr/share/games/fortunes/chinese ]] || missing+=(fortunes-zh)
command -v opencc >/dev/null || missing+=(opencc)
[[ -f /usr/share/locale/ja/LC_MESSAGES/libc.mo ]] || missing+=(libc-l10n)
[[ -f /usr/share/locale/ja/LC_MESSAGES/gnupg2.mo ]] || missing+=(gnupg-l10n)
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install ${missing[*]})" >&2
  exit 1
fi

# detect_files, configured and built here if need be.
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "configuring $build with the bench preset..." >&2
  cmake --preset bench -B "$build" >&2
fi
grep -q '^QUILLMERE_BENCH:BOOL=ON$' "$build/CMakeCache.txt" || {
  echo "$build is not a build with the benchmarks: use one of the bench preset (cmake --preset bench)" >&2
  exit 1
}
echo "building detect_files in $build..." >&2
cmake --build "$build" --target detect_files -j1 >&2
detect_files=$(realpath "$build/bench/detect_files")
# The commit of the source the build is of, and whether its src/ has changed since.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
source_at=$(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")
[[ -z $(git -C "$source_dir" status --porcelain -- src 2>/dev/null) ]] ||
  source_at+=" with changes to src/"

work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quillmere-detection-XXXXXX")
if ((keep)); then
  trap 'echo "samples and answers kept in $work" >&2' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
samples=$work/samples
echo "writing the $set_name samples..." >&2
"$python" bench/make_detection_samples.py --set "$set_name" --per-cell "$per_cell" --seed "$seed" \
  "$samples" 2>&1 >&2 | sed 's/^/  /' >&2
tail -n +2 "$samples/manifest.tsv" | cut -f1 | sed "s|^|$samples/|" >"$work/paths"

# Each detector over all the files, as PATH<TAB>ANSWER lines, and its time.
: >"$work/times"
timed() {  # name command...
  local name=$1 start
  shift
  echo "running $name..." >&2
  start=$EPOCHREALTIME
  "$@" <"$work/paths" >"$work/$name.tsv"
  printf '%s\t%s\t%s\n' "$name" "$start" "$EPOCHREALTIME" >>"$work/times"
}
run_uchardet() {  # "PATH: NAME" lines
  tr '\n' '\0' | xargs -0 uchardet | sed 's/^\(.*\): \([^:]*\)$/\1\t\2/'
}
run_chardet() {
  "$python" -c '
import sys, chardet
for path in sys.stdin.read().splitlines():
    with open(path, "rb") as f:
        answer = chardet.detect(f.read())["encoding"]
    print(path, answer or "", sep="\t")
'
}
run_icu() {
  "$python" -c '
import sys, icu
for path in sys.stdin.read().splitlines():
    with open(path, "rb") as f:
        data = f.read()
    try:
        answer = icu.CharsetDetector(data).detect().getName()
    except icu.ICUError:  # no charset matched
        answer = ""
    print(path, answer, sep="\t")
'
}
timed ours "$detect_files" "${candidates[@]}"
timed uchardet run_uchardet
timed chardet run_chardet
timed icu run_icu

versions="uchardet $(uchardet --version | sed -n 's/^Version //p'), chardet $("$python" -c 'import chardet; print(chardet.__version__)'), ICU $("$python" -c 'import icu; print(icu.ICU_VERSION)') (PyICU $("$python" -c 'import icu; print(icu.VERSION)'))"

"$python" - "$work" "$set_name" "$detail" "$command_line" "$source_at" "$versions" \
  "${candidates[1]:-utf-8,cp936,gb18030,cp950}" <<'EOF'
import codecs, collections, csv, os, sys

work, set_name, detail, command_line, source_at, versions, candidates = sys.argv[1:]
detail = detail == "1"
samples = os.path.join(work, "samples")
DETECTORS = ("ours", "uchardet", "chardet", "icu")
TITLES = {"ours": "ours", "uchardet": "uchardet", "chardet": "chardet", "icu": "ICU"}
LENGTHS = ("2", "4", "8", "16", "64", "256")

# Our names, and the peers' where Python's codec is called otherwise (or there is
# none: None); other names are looked up among Python's codecs as they are.
OURS = {"utf-8": "utf-8", "cp936": "gbk", "gb18030": "gb18030", "cp950": "cp950",
        "cp932": "cp932", "cp949": "cp949", "utf-16le": "utf-16-le", "utf-16be": "utf-16-be"}
PEERS = {"uhc": "cp949", "mac-centraleurope": "mac_latin2", "maccyrillic": "mac_cyrillic",
         "mac-cyrillic": "mac_cyrillic", "macroman": "mac_roman", "ibm852": "cp852",
         "ibm855": "cp855", "ibm866": "cp866", "iso-8859-8-i": "iso8859_8",
         "ibm424_rtl": "cp424", "ibm424_ltr": "cp424", "ibm420_rtl": None, "ibm420_ltr": None,
         "euc-tw": None, "iso-2022-cn": None, "hz-gb-2312": "hz", "viscii": None}
# A peer's name for a code page, and the larger one it is often taken to mean.
WIDER = {"gb2312": "gbk", "gbk": "gb18030", "big5": "cp950", "euc-kr": "cp949",
         "shift_jis": "cp932"}


def codec_of(detector, answer):
    """Python's codec of a detector's answer; None when Python has none."""
    if detector == "ours":
        return OURS.get(answer)
    name = answer.lower()
    if name in PEERS:
        return PEERS[name]
    try:
        return codecs.lookup(name).name
    except LookupError:
        return None


def answers(detector):
    result = {}
    with open(os.path.join(work, detector + ".tsv"), encoding="utf-8") as f:
        for line in f:
            path, _, answer = line.rstrip("\n").partition("\t")
            result[os.path.basename(path)] = answer
    return result


def uncertain(detector, answer):
    if detector == "ours":
        return answer == "uncertain"
    return answer in ("", "unknown", "None")


found = {detector: answers(detector) for detector in DETECTORS}
# (row, detector) -> Counter of right / wrong / uncertain
tally = collections.defaultdict(collections.Counter)
wrong_names = {detector: collections.Counter() for detector in DETECTORS}
no_codec = {detector: collections.Counter() for detector in DETECTORS}
wider_right = {detector: collections.Counter() for detector in DETECTORS}
counts = collections.Counter()
rows = list(csv.DictReader(open(os.path.join(samples, "manifest.tsv"), encoding="utf-8"),
                           delimiter="\t"))
for row in rows:
    data = open(os.path.join(samples, row["file"]), "rb").read()
    binary = row["encoding"] == "binary"
    text = None if binary else data.decode(row["encoding"])
    label = {"gbk": "cp936"}.get(row["encoding"], row["encoding"])
    length = "binary" if binary else row["characters"]
    cell = (f"binary {row['language']}", "16–4096 B") if binary else (
        f"{label} {row['language']}", row["characters"])
    counts[cell] += 1
    for detector in DETECTORS:
        answer = found[detector].get(row["file"])
        if answer is None:
            sys.exit(f"{detector} gave no answer for {row['file']}")
        if uncertain(detector, answer):
            verdict = "right" if binary else "uncertain"
        elif binary:
            verdict = "wrong"
        else:
            codec = codec_of(detector, answer)
            try:
                verdict = "right" if codec and data.decode(codec) == text else "wrong"
            except (UnicodeDecodeError, ValueError):
                verdict = "wrong"
            if verdict == "wrong":
                if codec is None:
                    no_codec[detector][answer] += 1
                wider = WIDER.get(answer.lower())
                if wider:
                    try:
                        if data.decode(wider) == text:
                            wider_right[detector][answer] += 1
                    except UnicodeDecodeError:
                        pass
        if verdict == "wrong":
            wrong_names[detector][answer] += 1
        tally[length, detector][verdict] += 1
        tally[cell, detector][verdict] += 1


def table(first, keys, names):
    head = "| " + " | ".join(first) + " | " + " | ".join(
        f"{TITLES[d]} {what}" for d in DETECTORS for what in ("right", "wrong", "uncertain")) + " |"
    print(head)
    print("|" + "---|" * len(first) + "--:|" * (3 * len(DETECTORS)))
    for key, name in zip(keys, names):
        cells = list(name)
        for detector in DETECTORS:
            counter = tally[key, detector]
            total = sum(counter.values())
            cells += [f"{100 * counter[what] / total:.1f}" for what in ("right", "wrong", "uncertain")]
        print("| " + " | ".join(cells) + " |")


text_samples = sum(n for (name, _), n in counts.items() if not name.startswith("binary"))
binary_samples = sum(n for (name, _), n in counts.items() if name.startswith("binary"))
print(f"Encoding detection on the {set_name} samples: % of the samples of each length that each"
      " detector tells right, wrong, or says it cannot tell. Ours chooses among"
      f" {candidates}; a binary file is right only when left uncertain.")
print()
by_length = [length for length in LENGTHS + ("binary",) if (length, "ours") in tally]
table(["length", "samples"], by_length,
      [(length if length == "binary" else f"{length} chars",
        str(sum(tally[length, "ours"].values()))) for length in by_length])
if detail:
    print()
    cells = list(counts)  # as the manifest has them: by encoding and language, then length
    table(["encoding", "length", "samples"], cells,
          [(name, length, str(counts[name, length])) for name, length in cells])
print()
print("The peers' wrong answers, most often given; those naming an encoding Python has no"
      " codec of; and those that the wider code page the name is often taken for (GB2312 as"
      " GBK, GBK as GB18030, Big5 as cp950, EUC-KR as cp949, Shift_JIS as cp932) reads as the"
      " sample's text:")
print()
for detector in DETECTORS[1:]:
    common = ", ".join(f"{name} {n}" for name, n in wrong_names[detector].most_common(8))
    line = f"- {TITLES[detector]}: {common or 'none'}"
    if no_codec[detector]:
        line += "; no codec: " + ", ".join(f"{name} {n}" for name, n in no_codec[detector].most_common())
    if wider_right[detector]:
        line += "; right as the wider: " + ", ".join(
            f"{name} {n}" for name, n in wider_right[detector].most_common())
    print(line)
times = {}
for line in open(os.path.join(work, "times")):
    detector, start, end = line.split()
    times[detector] = float(end) - float(start)
print()
print(f"Command: `{command_line}`; ours at {source_at}; {versions}.")
catalogs = collections.defaultdict(set)
for row in rows:
    if row["source"].startswith("messages:"):
        catalogs[row["language"]].add(row["source"])
print(f"Samples: {text_samples} of text ({len(counts) - sum(1 for name, _ in counts if name.startswith('binary'))}"
      f" cells of encoding, language and length), {binary_samples} binary"
      f" ({', '.join(f'{name[7:]} {n}' for (name, _), n in sorted(counts.items()) if name.startswith('binary'))});"
      " their text from the fortunes" + (", the poems" if set_name == "measure" else "") +
      " and the message catalogs of " + ", ".join(
          f"{len(catalogs[language])} packages in {language}" for language in sorted(catalogs)) + ".")
print("Time over all of them: " + ", ".join(
    f"{TITLES[d]} {times[d]:.1f} s" for d in DETECTORS) + ".")
EOF
