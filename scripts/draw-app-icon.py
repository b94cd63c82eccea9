#!/usr/bin/env python3
"""Draws the application icon (our own drawing: a white camera on a blue rounded square) in the
usual sizes into resources/icons/talvorine-<size>.png, with the shape helpers of
draw-ui-images.py. The desktop entry, the windows and the tray use it.

Usage: scripts/draw-app-icon.py [output-folder]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("ui_images", os.path.join(HERE, "draw-ui-images.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)
rgb, render, png = ui.rgb, ui.render, ui.png
sd_round_rect, sd_circle = ui.sd_round_rect, ui.sd_circle

SIZES = (16, 24, 32, 48, 64, 128, 256)


def icon(size):
    # Drawn on a 64-unit grid, scaled to the size.
    k = size / 64.0

    def at(f):
        return lambda x, y: f(x / k, y / k)

    def lens_side(x, y):
        # The camera's side flap: a trapezoid approximated by a rounded box narrowing to the right.
        t = max(0.0, min(1.0, (x - 41) / 12))
        half = 5 + 6 * t
        return max(abs(y - 32) - half, abs(x - 47) - 6)

    layers = [
        (at(lambda x, y: sd_round_rect(x, y, 2, 2, 62, 62, 14)), rgb(0x035BED), 1.0),
        (at(lambda x, y: sd_round_rect(x, y, 2, 2, 62, 32, 14)), rgb(0x2F7BF5), 0.55),
        (at(lambda x, y: sd_round_rect(x, y, 12, 21, 43, 43, 5)), (255, 255, 255), 1.0),
        (at(lens_side), (255, 255, 255), 1.0),
        (at(lambda x, y: sd_circle(x, y, 27.5, 32, 5)), rgb(0x035BED), 1.0),
    ]
    return size, size, render(size, size, layers)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "icons")
    os.makedirs(out, exist_ok=True)
    for s in SIZES:
        w, h, pixels = icon(s)
        png(os.path.join(out, "talvorine-%d.png" % s), w, h, pixels)
        print("talvorine-%d.png" % s)


if __name__ == "__main__":
    main()
