#!/bin/sh
# Converts a UTF-8, LF text to code page 932 with CR LF line ends: $1 → $2.
set -e
iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/' > "$2.tmp"
mv "$2.tmp" "$2"
