#!/usr/bin/env bash
# Converts a UTF-8, LF text to code page 932 with CR LF line ends: $1 → $2.
# pipefail: a character iconv cannot convert fails the build instead of
# leaving a truncated file behind.
set -euo pipefail
trap 'rm -f "$2.tmp"' ERR
iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/' > "$2.tmp"
# Whatever the umask: the program refuses a system file others may write.
chmod 0644 "$2.tmp"
mv "$2.tmp" "$2"
