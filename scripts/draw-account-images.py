#!/usr/bin/env python3
"""Draws the account popover's bundle images (plain shapes, our own drawing) as PNG files into
resources/images, with the shape helpers of draw-ui-images.py.

Usage: scripts/draw-account-images.py [output-folder]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("ui", os.path.join(HERE, "draw-ui-images.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)

GREY = ui.rgb(0x5A5A5A)


def pencil():
    """user_edit: a slanted pencil with its tip at the lower left."""
    w = h = 14
    return w, h, ui.render(w, h, [
        (lambda x, y: ui.sd_segment(x, y, 4.5, 9.5, 11, 3, 1.6), GREY, 1.0),
        (lambda x, y: ui.sd_segment(x, y, 2.2, 11.8, 3.6, 10.4, 0.8), GREY, 1.0),
    ])


def key():
    """user_icon1 (change password): a key, ring at the left."""
    w = h = 16
    ring = lambda x, y: abs(ui.sd_circle(x, y, 5, 8, 3.2)) - 0.9
    return w, h, ui.render(w, h, [
        (ring, GREY, 1.0),
        (lambda x, y: ui.sd_segment(x, y, 8, 8, 14, 8, 0.9), GREY, 1.0),
        (lambda x, y: ui.sd_segment(x, y, 12.5, 8, 12.5, 11, 0.8), GREY, 1.0),
        (lambda x, y: ui.sd_segment(x, y, 10.5, 8, 10.5, 10.5, 0.8), GREY, 1.0),
    ])


def power():
    """user_icon2 (sign out): a power symbol, an open ring with a bar through its gap."""
    import math
    w = h = 16

    def arc(x, y):
        d = abs(ui.sd_circle(x, y, 8, 8.8, 5.2)) - 0.9
        # leave the top open: angles within 35 degrees of straight up are cut away
        ang = math.degrees(math.atan2(x - 8, -(y - 8.8)))
        return d if abs(ang) > 35 else 1.0

    return w, h, ui.render(w, h, [
        (arc, GREY, 1.0),
        (lambda x, y: ui.sd_segment(x, y, 8, 2, 8, 8, 0.9), GREY, 1.0),
    ])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    for name, make in (("user_edit", pencil), ("user_icon1", key), ("user_icon2", power)):
        w, h, px = make()
        ui.png(os.path.join(out, name + ".png"), w, h, px)


if __name__ == "__main__":
    main()
