#!/usr/bin/env bash
# The build's conversion of the sample system file: UTF-8 with LF in, code
# page 932 with CR LF out; input iconv cannot convert fails the step and
# leaves no file, so a build never ships a truncated kivra.sys.
# Usage: sys_conversion_test.sh <path of to_cp932_crlf.sh>
set -uo pipefail
convert="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '[待ち時間(msec)]\n500\n' > "$work/good.txt"
bash "$convert" "$work/good.txt" "$work/good.sys" || fail "a convertible file was refused"
expected=$(printf '[\x91\xd2\x82\xbf\x8e\x9e\x8a\xd4(msec)]\r\n500\r\n' | od -An -tx1)
[ "$(od -An -tx1 < "$work/good.sys")" = "$expected" ] || fail "wrong bytes: $(od -An -tx1 < "$work/good.sys")"

# A valid line, then bytes that are not UTF-8, then more lines: iconv stops
# in the middle, and only its exit status tells.
printf '[待ち時間(msec)]\n\xff\xfe\n500\n' > "$work/bad.txt"
if bash "$convert" "$work/bad.txt" "$work/bad.sys" 2>/dev/null; then
  fail "the conversion succeeded on input iconv cannot read"
fi
[ ! -e "$work/bad.sys" ] || fail "a truncated file was left behind"
[ ! -e "$work/bad.sys.tmp" ] || fail "the temporary file was left behind"
echo "PASS"
