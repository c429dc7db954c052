#!/usr/bin/env python3
"""The benchmark documents: 16,000 lines of prose, the same with every 100th line 300
characters long, and a 38-line one. Deterministic, so every run compares the same bytes.
Each line starts with its number, so the first and the last line can be found on screen.
With --folder DIR COUNT, a folder of COUNT empty files with real-looking names instead.
With --big DIR, the file viewer's: a log of 1,000,000 lines (about 100 MB), and 16,000 lines
with accented letters and box lines in UTF-8 and the same text in code page 437."""
import random
import sys

WORDS = ("the viewer reads its own document from the tail of the executable and shows "
         "one screen at a time while the line table tells it where every line starts "
         "so that scrolling never needs to read more than a window").split()


def prose(count, long_every=0):
    rng = random.Random(1993)
    lines = []
    for i in range(1, count + 1):
        target = 300 if long_every and i % long_every == 0 else rng.randint(30, 76)
        line = "L%05d" % i
        while len(line) < target:
            line += " " + rng.choice(WORDS)
        lines.append(line[:target])
    return "\n".join(lines) + "\n"


def folder_names(count):
    """Names as a downloads folder holds them: camera and screenshot series, numbered copies,
    documents with spaces, a few short names."""
    rng = random.Random(count)
    names = set()
    while len(names) < count:
        kind = rng.randrange(6)
        if kind < 2:
            name = "IMG_2024%02d%02d_%06d.jpg" % (rng.randint(1, 12), rng.randint(1, 28),
                                                 rng.randrange(1000000))
        elif kind == 2:
            name = "Screenshot 2024-%02d-%02d at %02d.%02d.%02d.png" % (
                rng.randint(1, 12), rng.randint(1, 28), rng.randrange(24), rng.randrange(60),
                rng.randrange(60))
        elif kind == 3:
            name = "%s (%d).pdf" % (rng.choice(("invoice", "Report", "statement")),
                                    rng.randint(1, 400))
        elif kind == 4:
            name = "%s %s.docx" % (rng.choice(("Meeting notes", "Draft", "Letter to")),
                                   rng.randint(1, 5000))
        else:
            name = "%s%d.txt" % (rng.choice(("notes", "todo", "a", "data")), rng.randint(1, 999))
        names.add(name)
    return sorted(names)


def log_lines(count):
    """Log-like lines of about 100 bytes, each with its number as L0000001."""
    levels = ("INFO", "INFO", "INFO", "WARN", "DEBUG")
    out = []
    for i in range(1, count + 1):
        line = "2026-12-21 %02d:%02d:%02d.%03d %-5s [worker-%02d] L%07d request served from cache" % (
            i // 3600000 % 24, i // 60000 % 60, i // 1000 % 60, i % 1000, levels[i % 5], i % 16, i)
        out.append(line + " " * (98 - len(line)) + "\n")
    return "".join(out)


def accented(count):
    """Prose whose every line holds characters that code page 437 has too."""
    rng = random.Random(437)
    extra = ("caf\u00e9", "na\u00efve", "\u00bd", "\u2500\u2500", "\u00fcber", "\u00b1")
    lines = []
    for i in range(1, count + 1):
        line = "L%05d" % i
        while len(line) < rng.randint(40, 76):
            line += " " + (rng.choice(extra) if rng.randrange(4) == 0 else rng.choice(WORDS))
        lines.append(line)
    return "\n".join(lines) + "\n"


def main():
    if sys.argv[1] == "--big":
        out = sys.argv[2]
        with open("%s/big.log" % out, "w") as f:
            f.write(log_lines(1000000))
        text = accented(16000)
        with open("%s/utf8.txt" % out, "w", encoding="utf-8") as f:
            f.write(text)
        with open("%s/cp437.txt" % out, "w", encoding="cp437") as f:
            f.write(text)
        return
    if sys.argv[1] == "--folder":
        # A folder of COUNT empty files beside the documents: bench/run's folder case.
        out, count = sys.argv[2], int(sys.argv[3])
        for name in folder_names(count):
            open("%s/%s" % (out, name), "w").close()
        return
    out = sys.argv[1]
    for name, text in (("prose", prose(16000)), ("long", prose(16000, 100)),
                       ("short", prose(38))):
        with open("%s/%s.txt" % (out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
