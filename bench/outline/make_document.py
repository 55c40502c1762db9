#!/usr/bin/env python3
"""Writes a deterministic CP932 (CR LF) test document of about SIZE_MB
megabytes with headings on nine levels, the nine-level style for it, and the
same marks as byte patterns for GNU grep, in CP932 and (a second file, with
".utf8" appended to its name) in UTF-8. The system file also holds the style
"最悪" whose nine levels are all ".*x$", which no shortcut of the search helps.

usage: make_document.py OUT_DOCUMENT OUT_SYSTEM_FILE OUT_GREP_PATTERNS [SIZE_MB]

Every body line begins with a full-width space, so it matches no heading mark;
the heading count stays below the outline's 49,999 items.
"""
import random
import re
import sys

# Marks of levels 1..9 in the style language (the system file holds these).
STYLE_MARKS = [
    "^●",
    "^第[0-9０-９]+章",
    "^第[0-9０-９]+節",
    "^[0-9]+\\.[0-9]+ ",
    "^■",
    "^◆",
    "^（[0-9０-９]+）",
    "^【[^】]+】",
    "^・",
]

SENTENCES = [
    "本章では、文書の構成と見出しの付け方について述べる。",
    "見出しは行頭の記号によって階層が決まり、一覧から選ぶと該当箇所へ移動できる。",
    "この方式は、長い原稿を書くときに全体の流れを見渡すのに役立つ。",
    "東京都千代田区の事務所では、毎週月曜日に編集会議が開かれている。",
    "資料の一部は２０２６年度版から改訂され、用語の表記が統一された。",
    "なお、括弧内の数字は参照する条項の番号を示している。",
    "読者からの問い合わせには、原則として一週間以内に回答することとする。",
    "桜の咲く頃になると、川沿いの遊歩道は多くの人でにぎわう。",
    "計算結果は表３に示すとおりであり、誤差は０．５％以内に収まった。",
    "システムの設定ファイルは、実行ファイルと同じフォルダーに置く。",
    "ソフトウェアの表示が乱れる場合は、文字コードの指定を確認すること。",
    "山田氏は「方針を変える必要はない」と述べ、会議は予定どおり終了した。",
    "ＡＢＣ社の報告書によれば、出荷数は前年同期比で一割ほど増えている。",
    "以上の点を踏まえ、次節では具体的な手順を順に説明する。",
]

# The same marks for GNU grep -E in the C locale, as byte patterns: a
# full-width digit is 0x82 0x4F-0x58, and "not 】" (0x81 0x7A) is spelt out
# byte by byte.
GREP_MARKS = [
    r"^●",
    r"^第([0-9]|\x82[\x4f-\x58])+章",
    r"^第([0-9]|\x82[\x4f-\x58])+節",
    r"^[0-9]+\.[0-9]+ ",
    r"^■",
    r"^◆",
    r"^（([0-9]|\x82[\x4f-\x58])+）",
    r"^【([^\x81]|\x81[^\x7a])+】",
    r"^・",
]

# The same again over UTF-8 bytes: a full-width digit is EF BC 90-99, and
# "not 】" (E3 80 91) is spelt out byte by byte.
GREP_MARKS_UTF8 = [
    r"^●",
    r"^第([0-9]|\xef\xbc[\x90-\x99])+章",
    r"^第([0-9]|\xef\xbc[\x90-\x99])+節",
    r"^[0-9]+\.[0-9]+ ",
    r"^■",
    r"^◆",
    r"^（([0-9]|\xef\xbc[\x90-\x99])+）",
    r"^【([^\xe3]|\xe3[^\x80]|\xe3\x80[^\x91])+】",
    r"^・",
]
WORST_MARK = ".*x$"

KANJI_NUM = "一二三四五六七八九十"


def zen(n):
    return "".join(chr(ord("０") + int(d)) for d in str(n))


def heading(level, counters, rng):
    n = counters[level]
    if level == 1:
        return "●第%s部　総論とその展開" % KANJI_NUM[n % 10]
    if level == 2:
        return "第%s章　文書の構成について" % (zen(n) if n % 2 else str(n))
    if level == 3:
        return "第%s節　見出しの階層" % (str(n) if n % 3 else zen(n))
    if level == 4:
        return "%d.%d 手順の概要" % (counters[3], n)
    if level == 5:
        return "■項目%s　注意事項" % zen(n)
    if level == 6:
        return "◆小項目　設定の例"
    if level == 7:
        return "（%s）細目" % (zen(n) if n % 2 else str(n))
    if level == 8:
        return "【補足%d】関連する事項" % n
    return "・箇条書きの項目　その%d" % n


def main():
    doc_path, sys_path, grep_path = sys.argv[1], sys.argv[2], sys.argv[3]
    size = int(float(sys.argv[4]) if len(sys.argv) > 4 else 100) * 1024 * 1024
    rng = random.Random(2026)
    # Deeper levels are more frequent, as in real documents.
    weights = [1, 6, 20, 60, 90, 120, 140, 150, 160]
    heading_every = 2300  # bytes of body text per heading, on average
    lines, total, headings = [], 0, 0
    counters = [0] * 10
    next_heading = 0
    lines.append("ベンチマーク用の文書")
    while total < size:
        if total >= next_heading:
            level = rng.choices(range(1, 10), weights)[0]
            counters[level] += 1
            for deeper in range(level + 1, 10):
                counters[deeper] = 0
            line = heading(level, counters, rng)
            headings += 1
            next_heading = total + rng.randint(heading_every // 2, heading_every * 3 // 2)
        else:
            line = "　" + "".join(rng.choice(SENTENCES) for _ in range(rng.randint(1, 4)))
        lines.append(line)
        total += len(line) * 2
    data = ("\r\n".join(lines) + "\r\n").encode("cp932")
    with open(doc_path, "wb") as f:
        f.write(data)
    style = (["表題:九段見出し", "初階:9"] + STYLE_MARKS + ["終了:"] +
             ["表題:最悪", "初階:9"] + [WORST_MARK] * 9 + ["終了:"])
    with open(sys_path, "wb") as f:
        f.write(("\r\n".join(style) + "\r\n").encode("cp932"))
    for path, marks, encoding in ((grep_path, GREP_MARKS, "cp932"),
                                  (grep_path + ".utf8", GREP_MARKS_UTF8, "utf-8")):
        with open(path, "wb") as f:
            for mark in marks:
                raw = re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]),
                             mark.encode(encoding))
                f.write(raw + b"\n")
    print("document: %d bytes, %d lines, %d headings" % (len(data), len(lines), headings))
    if headings >= 49999:
        sys.exit("too many headings for one outline")


if __name__ == "__main__":
    main()
