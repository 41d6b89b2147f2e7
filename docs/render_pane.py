#!/usr/bin/env python3
"""Draws a tmux pane capture (capture-pane -e -p) as an image, for the README: each cell 16 x 32
pixels (the cell size tmux reports), background and foreground in the 256-colour palette, block
elements drawn exactly, other symbols in DejaVu Sans Mono. Writes ImageMagick drawing commands (MVG)
to standard output, for `convert mvg:FILE out.png` (see screenshots.sh)."""
import re
import sys

CELL_W, CELL_H = 16, 32


def xterm_colour(n):
    base = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
            (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0),
            (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    if n < 16:
        return base[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return steps[n // 36], steps[n // 6 % 6], steps[n % 6]
    v = 8 + 10 * (n - 232)
    return v, v, v


def parse(lines):
    """Cells as (character, foreground, background) per row."""
    rows = []
    fg, bg = (229, 229, 229), (0, 0, 0)
    for line in lines:
        row = []
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line.rstrip("\n")):
            if not token.startswith("\x1b"):
                row.append((token, fg, bg))
                continue
            params = [int(p) if p else 0 for p in token[2:-1].split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg = (229, 229, 229), (0, 0, 0)
                elif p in (38, 48) and params[i + 1] == 5:
                    colour = xterm_colour(params[i + 2])
                    fg, bg = (colour, bg) if p == 38 else (fg, colour)
                    i += 2
                elif p in (38, 48) and params[i + 1] == 2:
                    colour = tuple(params[i + 2:i + 5])
                    fg, bg = (colour, bg) if p == 38 else (fg, colour)
                    i += 4
                elif p == 39:
                    fg = (229, 229, 229)
                elif p == 49:
                    bg = (0, 0, 0)
                i += 1
        rows.append(row)
    return rows


def block_rectangles(ch):
    """Filled parts of a block element as fractions (x0, y0, x1, y1) of the cell, or None."""
    c = ord(ch)
    if c == 0x2580:
        return [(0, 0, 1, 0.5)]
    if 0x2581 <= c <= 0x2588:
        return [(0, 1 - (c - 0x2580) / 8, 1, 1)]
    if 0x2589 <= c <= 0x258F:
        return [(0, 0, (0x2590 - c) / 8, 1)]
    if c == 0x2590:
        return [(0.5, 0, 1, 1)]
    if c == 0x2594:
        return [(0, 0, 1, 1 / 8)]
    if c == 0x2595:
        return [(7 / 8, 0, 1, 1)]
    quadrants = {0x2596: "l", 0x2597: "r", 0x2598: "u", 0x2599: "ulr", 0x259A: "ur", 0x259B: "uUl",
                 0x259C: "uUr", 0x259D: "U", 0x259E: "Ul", 0x259F: "Ulr"}
    if c in quadrants:
        parts = {"u": (0, 0, 0.5, 0.5), "U": (0.5, 0, 1, 0.5), "l": (0, 0.5, 0.5, 1), "r": (0.5, 0.5, 1, 1)}
        return [parts[q] for q in quadrants[c]]
    return None


def main():
    rows = parse(sys.stdin.readlines())
    print("font DejaVu-Sans-Mono")
    print("font-size 26")
    for y, row in enumerate(rows):
        for x, (ch, fg, bg) in enumerate(row):
            x0, y0 = x * CELL_W, y * CELL_H
            print("fill rgb(%d,%d,%d) rectangle %d,%d %d,%d" % (bg + (x0, y0, x0 + CELL_W - 1, y0 + CELL_H - 1)))
            if ch == " ":
                continue
            blocks = block_rectangles(ch)
            if blocks is not None:
                for fx0, fy0, fx1, fy1 in blocks:
                    print("fill rgb(%d,%d,%d) rectangle %d,%d %d,%d" % (
                        fg + (x0 + round(fx0 * CELL_W), y0 + round(fy0 * CELL_H),
                              x0 + round(fx1 * CELL_W) - 1, y0 + round(fy1 * CELL_H) - 1)))
            else:
                text = ch.replace("\\", "\\\\").replace("'", "\\'")
                print("fill rgb(%d,%d,%d) text %d,%d '%s'" % (fg + (x0, y0 + 24, text)))


main()
