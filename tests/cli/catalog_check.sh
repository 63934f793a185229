#!/bin/sh
# Every text the command marks for translation (N_ in src/cli) has its
# Simplified Chinese in po/zh_CN.po, and the catalog holds nothing else.
# Usage: catalog_check.sh SOURCE_TREE
set -eu
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
LC_ALL=C.UTF-8 xgettext --language=C++ --keyword=N_ --from-code=UTF-8 --no-location --omit-header \
  -o "$work/texts.pot" "$tree"/src/cli/*.h "$tree"/src/cli/*.cpp
# Each text of the code translated...
msgcmp "$tree/po/zh_CN.po" "$work/texts.pot"
# ...and none in the catalog that the code no longer has.
msgcomm --less-than=2 --unique "$tree/po/zh_CN.po" "$work/texts.pot" -o "$work/apart.po" --no-location
if [ -s "$work/apart.po" ] && grep -q '^msgid "..*"' "$work/apart.po"; then
  echo "texts in only one of the code and the catalog:" >&2
  grep '^msgid' "$work/apart.po" >&2
  exit 1
fi
echo "the catalog and the code's texts match"
