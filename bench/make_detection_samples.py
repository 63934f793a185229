#!/usr/bin/python3
"""Writes the samples the encoding detection is measured on
(detection_accuracy.sh): short pieces of real text that Debian packages ship, in
the encodings files made on Chinese, Japanese and Korean Windows are in, and
pieces of binary files named .txt, with a manifest saying what each one is.

  bench/make_detection_samples.py --set tune|measure [--per-cell N] [--seed S] OUTDIR

Two sets that share no text and no file:

  tune     what the detection's model is built from, so that its thresholds may
           be set on it: the 1st, 3rd, 5th... fortunes of fortunes-zh's
           "chinese", the same in Traditional characters (opencc s2tw), and the
           translations of the message catalogs of coreutils, bash, dpkg, tar,
           libc and gnupg2 in /usr/share/locale/{zh_CN,zh_TW,ja,ko}/LC_MESSAGES
  measure  held out: the 2nd, 4th... fortunes, the poems "tang300" and
           "song100", all of them also in Traditional characters (opencc s2tw
           and s2hk), and the catalogs of every other package there; a line
           that the tune set's text of the same language has too is left out

Text samples are 2, 4, 8, 16, 64 and 256 characters long (Unicode characters):
a random line of a source that holds a character beyond ASCII, from a random
character of it, N characters on, the next lines joined by "\\n" when it needs
more; a sample with no character beyond ASCII is drawn again. Each language's
sources are of kinds (fortunes, poems, messages) drawn with equal chance, and
in a kind each line beyond ASCII has the same chance; a line is in a language's
sources once. They are written as

  cp936, gb18030  the Simplified text (zh-Hans: fortunes, poems, zh_CN)
  cp950           the Traditional text (zh-Hant: opencc's, zh_TW)
  utf-8           each of zh-Hans, zh-Hant, ja and ko

with Python's codecs (gbk, gb18030, cp950, utf-8); a sample the encoding has
no characters for is drawn again. Binary samples are pieces 16 to 4096 bytes
long (at a random place; a quarter of them whole files of at most 4096 bytes
where there are such) of ELF programs in /usr/bin, PNG files under /usr/share,
gzip files under /usr/share/doc and some files of /usr/lib holding NUL bytes;
a piece that is plain text (UTF-8 without control characters) is drawn again.
The files are split between the sets by their place in name order.

N samples (default 300) are written for each encoding, language and length,
N/2 of each kind of binary file but /usr/lib's (N/6). The seed (default 1) and
the set decide every draw. OUTDIR gets the samples as NNNNN-ENCODING-LANGUAGE-
LENGTH.txt and manifest.tsv: file, encoding (a Python codec name, or
"binary"), language, characters, bytes, set, source.

Needs fortunes-zh, opencc, and the packages of the catalogs (libc-l10n,
gnupg-l10n and the programs' own); it names what is missing and stops.
"""

import argparse
import gettext
import os
import random
import re
import shutil
import subprocess
import sys

FORTUNES = "/usr/share/games/fortunes"
LOCALE = "/usr/share/locale"
LENGTHS = (2, 4, 8, 16, 64, 256)
TUNE_CATALOGS = ("coreutils", "bash", "dpkg", "tar", "libc", "gnupg2")
LOCALES = {"zh_CN": "zh-Hans", "zh_TW": "zh-Hant", "ja": "ja", "ko": "ko"}
# (encoding, language): the cells of text samples.
CELLS = (("gbk", "zh-Hans"), ("gb18030", "zh-Hans"), ("cp950", "zh-Hant"),
         ("utf-8", "zh-Hans"), ("utf-8", "zh-Hant"), ("utf-8", "ja"), ("utf-8", "ko"))
# The kinds of binary files, and their share of N.
BINARY_SHARES = {"elf": 1 / 2, "png": 1 / 2, "gzip": 1 / 2, "lib": 1 / 6}
SMALL = 4096
COLOURS = re.compile(r"\x1b\[[0-9;]*m")
# Bytes that plain text does not hold: C0 controls but tab, line feed, vertical
# tab, form feed, carriage return and escape; and DEL.
CONTROLS = re.compile(rb"[\x00-\x08\x0e-\x1a\x1c-\x1f\x7f]")


def fail(message):
    print(f"make_detection_samples.py: {message}", file=sys.stderr)
    sys.exit(1)


def records(path):
    """The fortunes of a fortune file, each a list of lines, without colours;
    no-break spaces (which none of the code pages has) made plain spaces."""
    with open(path, encoding="utf-8") as f:
        text = COLOURS.sub("", f.read()).replace("\u00a0", " ")
    result, current = [], []
    for line in text.split("\n"):
        if line == "%":
            result.append(current)
            current = []
        else:
            current.append(line.rstrip("\r"))
    if current:
        result.append(current)
    return result


def opencc(config, lines):
    """lines through opencc with config, line for line."""
    done = subprocess.run(["opencc", "-c", config], input="\n".join(lines) + "\n",
                          capture_output=True, text=True, encoding="utf-8", check=True)
    converted = done.stdout.split("\n")[:-1]
    if len(converted) != len(lines):
        fail(f"opencc -c {config} gave {len(converted)} lines for {len(lines)}")
    return converted


def catalog_lines(path):
    """The lines of a message catalog's translations (not its header)."""
    try:
        with open(path, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
    except (OSError, UnicodeDecodeError, LookupError, ValueError) as error:
        print(f"make_detection_samples.py: {path} left out: {error}", file=sys.stderr)
        return []
    lines = []
    for msgid, msgstr in catalog.items():
        if msgid == "" or not isinstance(msgstr, str):
            continue
        lines += msgstr.splitlines()
    return lines


def text_lines(lines):
    """The lines that hold any text."""
    return [line for line in lines if line.strip()]


def sources(which):
    """{language: {kind: [(name, lines)]}} for the set which, every line holding
    text; measure's without the lines tune's text of the language has."""
    fortunes = records(os.path.join(FORTUNES, "chinese"))
    poems = records(os.path.join(FORTUNES, "tang300")) + records(os.path.join(FORTUNES, "song100"))
    flat = lambda chosen: text_lines(line for record in chosen for line in record)
    sets = {"tune": {}, "measure": {}}
    for name in sets:
        sets[name] = {language: {} for language in LOCALES.values()}
    # The 1st, 3rd... fortunes are at the even places.
    tune_fortunes, measure_fortunes = flat(fortunes[0::2]), flat(fortunes[1::2])
    poem_lines = flat(poems)
    sets["tune"]["zh-Hans"]["fortunes"] = [("fortunes", tune_fortunes)]
    sets["tune"]["zh-Hant"]["fortunes"] = [("fortunes-s2tw", opencc("s2tw.json", tune_fortunes))]
    sets["measure"]["zh-Hans"]["fortunes"] = [("fortunes", measure_fortunes)]
    sets["measure"]["zh-Hans"]["poems"] = [("poems", poem_lines)]
    sets["measure"]["zh-Hant"]["fortunes"] = [
        (f"fortunes-{config}", opencc(f"{config}.json", measure_fortunes))
        for config in ("s2tw", "s2hk")]
    sets["measure"]["zh-Hant"]["poems"] = [
        (f"poems-{config}", opencc(f"{config}.json", poem_lines)) for config in ("s2tw", "s2hk")]
    for locale, language in LOCALES.items():
        folder = os.path.join(LOCALE, locale, "LC_MESSAGES")
        for file in sorted(os.listdir(folder)):
            # A catalog under an older name is a link to the one of the newer.
            if not file.endswith(".mo") or os.path.islink(os.path.join(folder, file)):
                continue
            package = file[:-3]
            name = "tune" if package in TUNE_CATALOGS else "measure"
            lines = text_lines(catalog_lines(os.path.join(folder, file)))
            if lines:
                sets[name][language].setdefault("messages", []).append((f"messages:{package}", lines))
    # Each line of a language once in a set: where it is first; and no line of
    # tune's in measure.
    for language in LOCALES.values():
        seen = set()
        for name in ("tune", "measure"):
            for named in sets[name][language].values():
                kept = []
                for source, lines in named:
                    new = []
                    for line in lines:
                        if line not in seen:
                            seen.add(line)
                            new.append(line)
                    if any(not line.isascii() for line in new):
                        kept.append((source, new))
                named[:] = kept
    return sets[which]


class Source:
    """One source's lines, and the places of those with a character beyond ASCII."""

    def __init__(self, name, lines):
        self.name = name
        self.lines = lines
        self.wide = [i for i, line in enumerate(lines) if not line.isascii()]


def draw_text(rng, kinds, length):
    """length characters of a source of a kind drawn at random, and the source's
    name; None when the draw runs out of text or holds only ASCII."""
    kind = rng.choice(sorted(kinds))
    source = rng.choices(kinds[kind], weights=[len(each.wide) for each in kinds[kind]])[0]
    at = rng.choice(source.wide)
    line = source.lines[at]
    text = line[rng.randrange(len(line)):]
    while len(text) < length:
        at += 1
        if at == len(source.lines):
            return None
        text += "\n" + source.lines[at]
    text = text[:length]
    return None if text.isascii() else (text, source.name)


def binary_files(which):
    """{kind: ([path], [path of at most SMALL bytes])} of the set which."""
    found = {kind: [] for kind in BINARY_SHARES}

    def regular(path):
        return os.path.isfile(path) and not os.path.islink(path) and os.path.getsize(path) > 0

    for entry in sorted(os.listdir("/usr/bin")):
        path = os.path.join("/usr/bin", entry)
        if regular(path):
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    found["elf"].append(path)
    for folder, subfolders, files in os.walk("/usr/share"):
        subfolders.sort()
        for file in sorted(files):
            path = os.path.join(folder, file)
            if file.endswith(".png") and regular(path):
                found["png"].append(path)
            elif file.endswith(".gz") and folder.startswith("/usr/share/doc") and regular(path):
                found["gzip"].append(path)
    for folder, subfolders, files in os.walk("/usr/lib"):
        subfolders.sort()
        found["lib"] += [os.path.join(folder, file) for file in sorted(files)
                         if regular(os.path.join(folder, file))]
    half = 0 if which == "tune" else 1
    result = {}
    for kind, paths in found.items():
        if len(paths) < 2:
            fail(f"too few {kind} files to draw from")
        mine = paths[half::2]
        result[kind] = (mine, [path for path in mine if os.path.getsize(path) <= SMALL])
    return result


def plain_text(data):
    if CONTROLS.search(data):
        return False
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True


def draw_binary(rng, paths, small):
    """A piece of a file of paths, or a whole one of small; None when it is no binary."""
    if small and rng.random() < 0.25:
        path = rng.choice(small)
        with open(path, "rb") as f:
            data = f.read()
        where = "whole"
    else:
        path = rng.choice(paths)
        length = round(16 * 2 ** rng.uniform(0, 8))
        size = os.path.getsize(path)
        offset = rng.randrange(max(1, size - length + 1))
        with open(path, "rb") as f:
            f.seek(offset)
            data = f.read(length)
        where = f"{offset}+{len(data)}"
    if not data or plain_text(data):
        return None
    return data, f"{path}@{where}"


def main():
    parser = argparse.ArgumentParser(description="Writes the encoding detection's samples.")
    parser.add_argument("--set", choices=("tune", "measure"), required=True)
    parser.add_argument("--per-cell", type=int, default=300, metavar="N")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("outdir")
    arguments = parser.parse_args()

    missing = []
    if not all(os.path.isfile(os.path.join(FORTUNES, name)) for name in ("chinese", "tang300",
                                                                          "song100")):
        missing.append("fortunes-zh")
    if not shutil.which("opencc"):
        missing.append("opencc")
    for locale, package in (("ja", "libc-l10n"), ("ja", "gnupg-l10n")):
        catalog = "libc.mo" if package == "libc-l10n" else "gnupg2.mo"
        if not os.path.isfile(os.path.join(LOCALE, locale, "LC_MESSAGES", catalog)):
            missing.append(package)
    if missing:
        fail(f"missing: {' '.join(missing)} (apt-get install {' '.join(missing)})")

    rng = random.Random(f"{arguments.seed}-{arguments.set}")
    per_cell = arguments.per_cell
    languages = {language: {kind: [Source(name, lines) for name, lines in named]
                            for kind, named in kinds.items()}
                 for language, kinds in sources(arguments.set).items()}
    for language, kinds in languages.items():
        if not kinds:
            fail(f"no {language} text for the {arguments.set} set")

    os.makedirs(arguments.outdir, exist_ok=True)
    rows = []

    def write(data, encoding, language, characters, source):
        label = {"gbk": "cp936"}.get(encoding, encoding)
        size = characters if encoding != "binary" else len(data)
        name = f"{len(rows):05d}-{label}-{language}-{size}.txt"
        with open(os.path.join(arguments.outdir, name), "wb") as f:
            f.write(data)
        rows.append((name, encoding, language, str(characters), str(len(data)), arguments.set,
                     source))

    for encoding, language in CELLS:
        for length in LENGTHS:
            written = tries = 0
            while written < per_cell and tries < 100 * per_cell:
                tries += 1
                drawn = draw_text(rng, languages[language], length)
                if drawn is None:
                    continue
                text, source = drawn
                try:
                    data = text.encode(encoding)
                except UnicodeEncodeError:
                    continue
                if data.decode(encoding) != text:
                    continue
                write(data, encoding, language, length, source)
                written += 1
            if written < per_cell:
                print(f"make_detection_samples.py: only {written} samples of {language} "
                      f"{length} as {encoding}", file=sys.stderr)

    for kind, (paths, small) in binary_files(arguments.set).items():
        wanted = max(1, round(per_cell * BINARY_SHARES[kind]))
        written = tries = 0
        while written < wanted and tries < 100 * wanted:
            tries += 1
            if kind == "lib":
                # Only the files of /usr/lib that hold NUL bytes are binary for sure.
                path = rng.choice(paths)
                with open(path, "rb") as f:
                    if b"\0" not in f.read(SMALL):
                        continue
                drawn = draw_binary(rng, [path], [path] if path in small else [])
            else:
                drawn = draw_binary(rng, paths, small)
            if drawn is None:
                continue
            data, source = drawn
            write(data, "binary", kind, "-", source)
            written += 1

    with open(os.path.join(arguments.outdir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("file\tencoding\tlanguage\tcharacters\tbytes\tset\tsource\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    print(f"{len(rows)} samples in {arguments.outdir}", file=sys.stderr)


if __name__ == "__main__":
    main()
