#!/usr/bin/env python3
"""The benchmark documents: 16,000 lines of prose, the same with every 100th line 300
characters long, and a 38-line one. Deterministic, so every run compares the same bytes.
Each line starts with its number, so the first and the last line can be found on screen."""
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


def main():
    out = sys.argv[1]
    for name, text in (("prose", prose(16000)), ("long", prose(16000, 100)),
                       ("short", prose(38))):
        with open("%s/%s.txt" % (out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
