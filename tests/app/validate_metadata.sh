#!/usr/bin/env bash
# Validates the desktop entry or the AppStream metadata as desktops and software centres
# read them, and fails on any error, warning or hint. Exits 77 (skipped) when the
# validator is not installed.
# Usage: validate_metadata.sh desktop FILE | validate_metadata.sh appstream FILE
set -euo pipefail
kind=$1
file=$2
case "$kind" in
  desktop) tool=desktop-file-validate package=desktop-file-utils ;;
  appstream) tool=appstreamcli package=appstream ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac
command -v "$tool" >/dev/null || { echo "SKIPPED: $tool ($package) is not installed"; exit 77; }

status=0
if [[ $kind == desktop ]]; then
  output=$(desktop-file-validate "$file" 2>&1) || status=$?
  problems=$output  # it prints nothing for a clean file
else
  output=$(appstreamcli validate --no-net --explain "$file" 2>&1) || status=$?
  problems=$(grep -E '^[EWI]: ' <<<"$output" || true)
fi
echo "$output"
[[ $status == 0 && -z $problems ]]
