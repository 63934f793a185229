#!/usr/bin/env bash
# Our decoders against encoding_rs (Debian's librust-encoding-rs-dev) on real
# text: the corpora make_real_text.sh writes from Debian's packages (Chinese
# fortunes and poems as CP936 and GB18030, lyric and novel forms of them, the
# fortunes in Traditional characters as CP950, message catalogs' Japanese as
# CP932 and Korean as CP949, and all of them as UTF-8), about 8 MiB each.
#
# In memory, each file decoded whole to UTF-16LE and to UTF-8: DecodeText and
# EncodeUtf8 (bench/decode_file) against encoding_rs's decode_to_utf16 and
# decode_to_utf8 (bench/peers/encoding_rs, "encoding_rs_peer time"), the best of
# about a second each, with a plain widening of the same bytes to 16 bits as the
# speed of memory; and each kernel the CPU runs (QUILLMERE_KERNEL) into UTF-16LE,
# against that widening. As processes, the filter "quillmere-convert -f ENC -t FORM - -
# <FILE >/dev/null" against "encoding_rs_peer filter ENC FORM <FILE >/dev/null",
# with hyperfine. The two sides take turns: ROUNDS rounds (default 2), the order
# reversed in each, the best rate and the median time kept. Ratios are how many
# times as fast ours is. Before any timing, our filter's output of every file in
# both forms has to be byte for byte iconv's (the mark FF FE, then what iconv
# writes, for UTF-16LE); where encoding_rs's differs from iconv's it is noted, not
# held against it. Prints Markdown tables.
#
#   bench/decoders_vs_encoding_rs.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/bench (cmake --preset bench && cmake --build
# --preset bench --target decode_file quillmere-convert first). encoding_rs_peer
# is built here with cargo, offline from Debian's crates in
# /usr/share/cargo/registry, in a copy under $PEERS_DIR (default build/bench-peers)
# so that the source tree gets no Cargo.lock. The corpora go to a fresh
# directory under $BENCH_DIR (default /dev/shm), removed at the end. RUNS sets
# hyperfine's runs of each command in a round (default 5).
#
# Needs cargo (rustup's in ~/.cargo/bin will do), hyperfine, python3, iconv and
# what make_real_text.sh needs (fortunes-zh, opencc, gettext, librust-encoding-rs-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/bench}")
peers=${PEERS_DIR:-build/bench-peers}
rounds=${ROUNDS:-2}
runs=${RUNS:-5}
convert=$build/src/cli/quillmere-convert
decode_file=$build/bench/decode_file
for file in "$convert" "$decode_file"; do
  [[ -x $file ]] || {
    echo "no $file: build first (cmake --preset bench && cmake --build --preset bench --target decode_file quillmere-convert)" >&2
    exit 1
  }
done
command -v cargo >/dev/null || PATH=$PATH:$HOME/.cargo/bin
missing=()
command -v cargo >/dev/null || missing+=(cargo)
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v python3 >/dev/null || missing+=(python3)
[[ -d /usr/share/cargo/registry ]] && compgen -G "/usr/share/cargo/registry/encoding_rs-*" >/dev/null ||
  missing+=(librust-encoding-rs-dev)
if ((${#missing[@]})); then
  echo "missing: ${missing[*]}" >&2
  exit 1
fi

# The peer, built from a copy: cargo writes its Cargo.lock beside Cargo.toml, and
# reads .cargo/config.toml from where it runs.
mkdir -p "$peers/encoding_rs"
cp -pR bench/peers/encoding_rs/. "$peers/encoding_rs/"
(cd "$peers/encoding_rs" && cargo build --release --offline --quiet -j2)
peer=$(realpath "$peers/encoding_rs/target/release/encoding_rs_peer")

machine="$(nproc) logical CPUs, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
load=$(cut -d' ' -f1-3 /proc/loadavg)

work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quillmere-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench/make_real_text.sh "$work/text" >/dev/null 2>"$work/left-out"
mkdir "$work/times"

files=()
for encoding in cp936 gb18030 cp950 cp932 cp949 utf-8; do
  for file in "$work/text"/*."$encoding"; do files+=("$file"); done
done

label() {  # the encoding_rs label of an encoding of ours
  case $1 in
    cp936) echo gbk ;;
    cp950) echo big5 ;;
    cp932) echo shift_jis ;;
    cp949) echo euc-kr ;;
    *) echo "$1" ;;
  esac
}

# What iconv makes of file in form (utf-16le with its mark first, as we write it).
iconv_of() {  # file form
  local encoding=${1##*.}
  if [[ $2 == utf-16le ]]; then
    printf '\xff\xfe'
    iconv -f "$encoding" -t UTF-16LE "$1"
  else
    iconv -f "$encoding" -t UTF-8 "$1"
  fi
}

# Where two UTF-8 texts differ: how many lines, and which characters became which.
differences() {  # expected actual
  python3 - "$1" "$2" <<'EOF'
import collections, sys
expected, actual = (open(path, encoding="utf-8", errors="surrogateescape").read().split("\n")
                    for path in sys.argv[1:])
pairs, lines = collections.Counter(), 0
for want, got in zip(expected, actual):
    if want == got:
        continue
    lines += 1
    if len(want) == len(got):
        pairs.update((a, b) for a, b in zip(want, got) if a != b)
name = lambda text: " ".join(f"U+{ord(c):04X}" for c in text)
shown = ", ".join(f"{name(a)} as {name(b)} ({n}x)" for (a, b), n in pairs.most_common(6))
if len(expected) != len(actual):
    shown += f"; {len(expected)} lines against {len(actual)}"
print(f"{lines} of {len(expected)} lines differ" + (f": {shown}" if shown else ""))
EOF
}

# Our output must be iconv's; encoding_rs's is compared too, and noted.
echo "checking the outputs against iconv..." >&2
wrong=0
: >"$work/notes"
for file in "${files[@]}"; do
  name=${file##*/}
  encoding=${name##*.}
  for form in utf-16le utf-8; do
    iconv_of "$file" "$form" >"$work/iconv.out"
    "$convert" -f "$encoding" -t "$form" - - <"$file" >"$work/ours.out"
    if ! cmp -s "$work/ours.out" "$work/iconv.out"; then
      wrong=1
      echo "$name to $form: quillmere-convert differs from iconv: $(cmp "$work/ours.out" "$work/iconv.out" || true)" >&2
      [[ $form == utf-8 ]] && differences "$work/iconv.out" "$work/ours.out" >&2
    fi
    "$peer" filter "$(label "$encoding")" "$form" <"$file" >"$work/peer.out"
    if [[ $form == utf-8 ]] && ! cmp -s "$work/peer.out" "$work/iconv.out"; then
      echo "- $name: encoding_rs's UTF-8 differs from iconv's, $(differences "$work/iconv.out" "$work/peer.out")" >>"$work/notes"
    elif [[ $form == utf-16le ]] && ! cmp -s "$work/peer.out" "$work/iconv.out"; then
      echo "- $name: encoding_rs's UTF-16LE differs from iconv's ($(cmp "$work/peer.out" "$work/iconv.out" || true))" >>"$work/notes"
    fi
  done
done
rm -f "$work"/*.out
((wrong == 0)) || { echo "our output is not iconv's: no timing" >&2; exit 1; }

# The kernels this CPU runs (double_byte_kernels.cpp asks the same of it).
kernels=(portable sse2)
flags=$(grep -m1 '^flags' /proc/cpuinfo)
[[ $flags == *" ssse3 "* ]] && kernels+=(ssse3)
all_of() { for flag; do [[ $flags == *" $flag "* || $flags == *" $flag" ]] || return 1; done; }
all_of avx512f avx512bw avx512vl avx512vbmi avx512_vbmi2 bmi1 bmi2 popcnt && kernels+=(avx512)

for file in "${files[@]}"; do
  name=${file##*/}
  encoding=${name##*.}
  peer_encoding=$(label "$encoding")
  echo "timing $name..." >&2
  for ((round = 1; round <= rounds; round++)); do
    turns=(ours peer)
    ((round % 2)) || turns=(peer ours)
    for form in utf-16le utf-8; do
      for side in "${turns[@]}"; do
        if [[ $side == ours && $form == utf-16le ]]; then
          { read -r rate; read -r widen; } < <("$decode_file" --widen "$encoding" "$form" "$file")
          printf '%s\twiden\t%s\n' "$name" "$widen" >>"$work/rates"
        elif [[ $side == ours ]]; then
          rate=$("$decode_file" "$encoding" "$form" "$file")
        else
          rate=$("$peer" time "$peer_encoding" "$form" "$file")
        fi
        printf '%s\t%s %s\t%s\n' "$name" "$side" "$form" "$rate" >>"$work/rates"
      done
    done
    # Every kernel this CPU runs, into UTF-16LE (QUILLMERE_KERNEL), for the
    # double-byte code pages and GB18030, which is read by code page 936's.
    if [[ $encoding != utf-8 ]]; then
      for kernel in "${kernels[@]}"; do
        rate=$(QUILLMERE_KERNEL=$kernel "$decode_file" "$encoding" utf-16le "$file")
        printf '%s	kernel %s	%s
' "$name" "$kernel" "$rate" >>"$work/rates"
      done
    fi
    commands=()
    for form in utf-16le utf-8; do
      for side in "${turns[@]}"; do
        if [[ $side == ours ]]; then
          commands+=(-n "ours $form" "'$convert' -f $encoding -t $form - - < '$file' > /dev/null")
        else
          commands+=(-n "peer $form" "'$peer' filter $peer_encoding $form < '$file' > /dev/null")
        fi
      done
    done
    hyperfine --warmup 1 --runs "$runs" --export-json "$work/times/$name.$round.json" \
      "${commands[@]}" >>"$work/hyperfine.log"
  done
done

python3 - "$work" "$machine" "$load" "${kernels[*]}" "${files[@]}" <<'EOF'
import collections, glob, json, os, statistics, sys

work, machine, load, kernels, files = (sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split(),
                                       sys.argv[5:])
rates = collections.defaultdict(float)
for line in open(os.path.join(work, "rates")):
    name, kind, rate = line.rstrip("\n").split("\t")
    rates[name, kind] = max(rates[name, kind], float(rate))
times = collections.defaultdict(list)
for path in glob.glob(os.path.join(work, "times", "*.json")):
    name = os.path.basename(path).rsplit(".", 2)[0]
    for result in json.load(open(path))["results"]:
        times[name, result["command"]] += result["times"]

# Python's codecs of the same names, only to count the ASCII characters: a trail
# byte may be below 0x80 too.
codecs = {"cp936": "gbk", "gb18030": "gb18030", "cp950": "cp950", "cp932": "cp932",
          "cp949": "cp949", "utf-8": "utf-8"}

def corpus(path):
    data = open(path, "rb").read()
    name = os.path.basename(path)
    stem, encoding = name.rsplit(".", 1)
    text = data.decode(codecs[encoding], "replace")
    ascii = len(text.encode("ascii", "ignore")) / len(data)
    return name, stem, encoding, len(data), ascii

print(f"Machine: {machine}; load average {load} at the start.")
print()
print("Decoding in memory, MB (10^6 bytes) of input a second, best of about a second each;"
      " ratio = ours / encoding_rs. ASCII: the share of the input's bytes that are ASCII"
      " characters. Widening: each byte of the same text made a 16-bit unit, the speed of memory.")
print()
print("| corpus | encoding | MiB | ASCII | ours → UTF-16LE | encoding_rs → UTF-16LE | ratio "
      "| ours → UTF-8 | encoding_rs → UTF-8 | ratio | widening |")
print("|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
for path in files:
    name, stem, encoding, size, ascii = corpus(path)
    row = [stem, encoding, f"{size / 2**20:.1f}", f"{ascii:.0%}"]
    for form in ("utf-16le", "utf-8"):
        ours, peer = rates[name, "ours " + form], rates[name, "peer " + form]
        row += [f"{ours:.0f}", f"{peer:.0f}", f"{ours / peer:.2f}"]
    row.append(f"{rates[name, 'widen']:.0f}")
    print("| " + " | ".join(row) + " |")
print()
print("Each kernel into UTF-16LE (QUILLMERE_KERNEL), MB of input a second, and in brackets its"
      " share of the widening's speed, the limit to approach.")
print()
print("| corpus | encoding | " + " | ".join(kernels) + " | widening |")
print("|---|---|" + "--:|" * (len(kernels) + 1))
for path in files:
    name, stem, encoding, size, ascii = corpus(path)
    if encoding == "utf-8":
        continue
    widen = rates[name, "widen"]
    row = [stem, encoding]
    for kernel in kernels:
        rate = rates[name, "kernel " + kernel]
        row.append(f"{rate:.0f} ({rate / widen:.2f})")
    row.append(f"{widen:.0f}")
    print("| " + " | ".join(row) + " |")
print()
print("The filter as a process, `quillmere-convert -f ENC -t FORM - - <FILE >/dev/null` against"
      " `encoding_rs_peer filter ENC FORM <FILE >/dev/null`: median wall time in ms (hyperfine);"
      " ratio = encoding_rs / ours.")
print()
print("| corpus | encoding | quillmere-convert → UTF-16LE | encoding_rs_peer → UTF-16LE | ratio "
      "| quillmere-convert → UTF-8 | encoding_rs_peer → UTF-8 | ratio |")
print("|---|---|--:|--:|--:|--:|--:|--:|")
for path in files:
    name, stem, encoding, size, ascii = corpus(path)
    row = [stem, encoding]
    for form in ("utf-16le", "utf-8"):
        ours = statistics.median(times[name, "ours " + form])
        peer = statistics.median(times[name, "peer " + form])
        row += [f"{ours * 1e3:.1f}", f"{peer * 1e3:.1f}", f"{peer / ours:.2f}"]
    print("| " + " | ".join(row) + " |")
EOF

echo
echo "Our output was iconv's for every file, to UTF-16LE and to UTF-8."
if [[ -s $work/notes ]]; then
  echo "Where encoding_rs's output differs from iconv's:"
  echo
  cat "$work/notes"
fi
if [[ -s $work/left-out ]]; then
  echo
  echo "Lines the code pages have no characters for, left out of their corpora (make_real_text.sh):"
  echo
  sed 's/^/- /' "$work/left-out"
fi
