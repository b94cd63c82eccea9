#!/usr/bin/env python3
"""Draws the UI kit's bundle images (plain shapes, our own drawing) as PNG files into
resources/images. Pure Python: shapes are signed-distance functions sampled 4 x 4 per pixel.

Usage: scripts/draw-ui-images.py [output-folder]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per axis and pixel


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in pixels[y * w:(y + 1) * w] for v in px) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rgb(hexv):
    return ((hexv >> 16) & 255, (hexv >> 8) & 255, hexv & 255)


def sd_round_rect(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_segment(x, y, ax, ay, bx, by, half):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - half


def render(w, h, layers):
    """layers: list of (sdf(x, y) -> distance, (r, g, b), alpha), painted in order."""
    out = []
    for py in range(h):
        for px in range(w):
            r = g = b = a = 0.0
            for sdf, color, alpha in layers:
                cover = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if sdf(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS) <= 0:
                            cover += 1
                ca = alpha * cover / (SS * SS)
                if ca <= 0:
                    continue
                # "over" compositing with premultiplied accumulation
                na = ca + a * (1 - ca)
                r = (color[0] * ca + r * a * (1 - ca)) / na
                g = (color[1] * ca + g * a * (1 - ca)) / na
                b = (color[2] * ca + b * a * (1 - ca)) / na
                a = na
            out.append((round(r), round(g), round(b), round(a * 255)))
    return out


def button(fill, border):
    w, h = 92, 30
    layers = []
    if border is not None:
        layers.append((lambda x, y: sd_round_rect(x, y, 0, 0, w, h, 4), rgb(border), 1.0))
        layers.append((lambda x, y: sd_round_rect(x, y, 1, 1, w - 1, h - 1, 3), rgb(fill), 1.0))
    else:
        layers.append((lambda x, y: sd_round_rect(x, y, 0, 0, w, h, 4), rgb(fill), 1.0))
    return w, h, render(w, h, layers)


def close_cross():
    w = h = 13
    grey = rgb(0x8A8F99)
    return w, h, render(w, h, [
        (lambda x, y: sd_segment(x, y, 2, 2, 11, 11, 0.75), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 11, 2, 2, 11, 0.75), grey, 1.0),
    ])


def warning():
    w = h = 24
    return w, h, render(w, h, [
        (lambda x, y: sd_circle(x, y, 12, 12, 11), rgb(0xF5A623), 1.0),
        (lambda x, y: sd_segment(x, y, 12, 6.5, 12, 13.5, 1.3), (255, 255, 255), 1.0),
        (lambda x, y: sd_circle(x, y, 12, 17.5, 1.5), (255, 255, 255), 1.0),
    ])


def error_mark():
    w = h = 9
    red = rgb(0xDA4A4C)
    return w, h, render(w, h, [
        (lambda x, y: sd_circle(x, y, 4.5, 4.5, 4.5), (255, 255, 255), 1.0),
        (lambda x, y: sd_segment(x, y, 4.5, 2.2, 4.5, 5.0, 0.6), red, 1.0),
        (lambda x, y: sd_circle(x, y, 4.5, 6.8, 0.7), red, 1.0),
    ])


def sd_triangle(x, y, pts):
    """Signed distance (approximate outside, exact sign) to a convex, clockwise-ordered triangle."""
    d = -1e9
    for i in range(3):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 3]
        nx, ny = by - ay, -(bx - ax)
        n = math.hypot(nx, ny)
        d = max(d, ((x - ax) * nx + (y - ay) * ny) / n)
    return d


def meeting_off():
    """The end-meeting question's icon: a red disc with a white telephone bar."""
    w = h = 24
    return w, h, render(w, h, [
        (lambda x, y: sd_circle(x, y, 12, 12, 11), rgb(0xFA4637), 1.0),
        (lambda x, y: sd_round_rect(x, y, 6, 10.5, 18, 13.5, 1.5), (255, 255, 255), 1.0),
    ])


def switch(on):
    w, h = 40, 24
    track = rgb(0x035BED) if on else rgb(0xD0D3DA)
    kx = 28 if on else 12
    return w, h, render(w, h, [
        (lambda x, y: sd_round_rect(x, y, 0, 0, w, h, 12), track, 1.0),
        (lambda x, y: sd_circle(x, y, kx, 12, 10), (255, 255, 255), 1.0),
    ])


def timer_button(kind):
    w = h = 36
    white = (255, 255, 255)
    layers = [(lambda x, y: sd_circle(x, y, 18, 18, 16), rgb(0x474C55), 1.0)]
    if kind == "start":
        layers.append((lambda x, y: sd_triangle(x, y, [(14, 11), (25, 18), (14, 25)]), white, 1.0))
    elif kind == "pause":
        layers.append((lambda x, y: sd_round_rect(x, y, 13, 11, 16.5, 25, 1), white, 1.0))
        layers.append((lambda x, y: sd_round_rect(x, y, 19.5, 11, 23, 25, 1), white, 1.0))
    elif kind == "reset":
        def ring(x, y):
            d = abs(math.hypot(x - 18, y - 18) - 7) - 1.2
            return d if not (x > 18 and y < 18) else max(d, 0.5)
        layers.append((ring, white, 1.0))
        layers.append((lambda x, y: sd_triangle(x, y, [(17, 7), (23, 11), (17, 14.5)]), white, 1.0))
    else:
        layers.append((lambda x, y: sd_segment(x, y, 13, 13, 23, 23, 1.1), white, 1.0))
        layers.append((lambda x, y: sd_segment(x, y, 23, 13, 13, 23, 1.1), white, 1.0))
    return w, h, render(w, h, layers)


def transcribing():
    # A white page with three text lines: the "Transcribing" button's icon.
    w = h = 16
    white = (255, 255, 255)
    return w, h, render(w, h, [
        (lambda x, y: sd_round_rect(x, y, 2, 1, 14, 15, 2), white, 1.0),
        (lambda x, y: sd_round_rect(x, y, 3.2, 2.2, 12.8, 13.8, 1.2), rgb(0x323439), 1.0),
        (lambda x, y: sd_segment(x, y, 5, 5, 11, 5, 0.6), white, 1.0),
        (lambda x, y: sd_segment(x, y, 5, 8, 11, 8, 0.6), white, 1.0),
        (lambda x, y: sd_segment(x, y, 5, 11, 9, 11, 0.6), white, 1.0),
    ])


def arrow(up, color=0xFFFFFF):
    # A chevron on a 120 x 20 tab: the subtitle strip's fold and unfold buttons.
    w, h = 24, 12
    c = rgb(color)
    y0, y1 = (9, 3) if up else (3, 9)
    return w, h, render(w, h, [
        (lambda x, y: sd_segment(x, y, 6, y0, 12, y1, 1.1), c, 1.0),
        (lambda x, y: sd_segment(x, y, 12, y1, 18, y0, 1.1), c, 1.0),
    ])


def strip_close():
    w = h = 16
    white = (255, 255, 255)
    return w, h, render(w, h, [
        (lambda x, y: sd_segment(x, y, 4, 4, 12, 12, 0.9), white, 1.0),
        (lambda x, y: sd_segment(x, y, 12, 4, 4, 12, 0.9), white, 1.0),
    ])


def strip_setting():
    # A gear: a ring with four teeth.
    w = h = 16
    white = (255, 255, 255)

    def ring(x, y):
        return abs(math.hypot(x - 8, y - 8) - 4) - 1.3
    layers = [(ring, white, 1.0)]
    for ax, ay, bx, by in ((8, 1.5, 8, 3.5), (8, 12.5, 8, 14.5), (1.5, 8, 3.5, 8), (12.5, 8, 14.5, 8)):
        layers.append((lambda x, y, ax=ax, ay=ay, bx=bx, by=by: sd_segment(x, y, ax, ay, bx, by, 1.2), white, 1.0))
    return w, h, render(w, h, layers)


def dots(color):
    # Three dots: the listening notice's image.
    w, h = 20, 8
    c = rgb(color)
    return w, h, render(w, h, [
        (lambda x, y, cx=cx: sd_circle(x, y, cx, 4, 2), c, 1.0) for cx in (4, 10, 16)
    ])


def radio(selected):
    w = h = 14
    layers = [(lambda x, y: abs(math.hypot(x - 7, y - 7) - 5.5) - 0.7, rgb(0x035BED if selected else 0xB5B8BF), 1.0)]
    if selected:
        layers.append((lambda x, y: sd_circle(x, y, 7, 7, 3), rgb(0x035BED), 1.0))
    return w, h, render(w, h, layers)


def strip_place(top, selected):
    # A screen with the strip drawn at the bottom or the top.
    w, h = 40, 28
    edge = rgb(0x035BED if selected else 0xB5B8BF)
    sy0, sy1 = (4, 10) if top else (18, 24)
    return w, h, render(w, h, [
        (lambda x, y: sd_round_rect(x, y, 1, 1, 39, 27, 3), edge, 1.0),
        (lambda x, y: sd_round_rect(x, y, 2.5, 2.5, 37.5, 25.5, 2), (255, 255, 255), 1.0),
        (lambda x, y: sd_round_rect(x, y, 5, sy0, 35, sy1, 1), edge, 1.0),
    ])


def zx_icon(kind):
    w = h = 16
    grey = rgb(0x666666)
    if kind == "title":
        return transcribing()
    if kind == "guanbi":
        return w, h, render(w, h, [
            (lambda x, y: sd_segment(x, y, 4, 4, 12, 12, 0.8), grey, 1.0),
            (lambda x, y: sd_segment(x, y, 12, 4, 4, 12, 0.8), grey, 1.0),
        ])
    if kind == "fangda":
        return w, h, render(w, h, [
            (lambda x, y: abs(sd_round_rect(x, y, 3, 3, 13, 13, 1)) - 0.7, grey, 1.0),
        ])
    return w, h, render(w, h, [(lambda x, y: sd_segment(x, y, 3, 8, 13, 8, 0.8), grey, 1.0)])


def merge_icon():
    w = h = 16
    grey = rgb(0x666666)
    return w, h, render(w, h, [
        (lambda x, y: abs(sd_round_rect(x, y, 2, 5, 11, 14, 1)) - 0.7, grey, 1.0),
        (lambda x, y: sd_segment(x, y, 7, 2, 14, 2, 0.7), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 14, 2, 14, 9, 0.7), grey, 1.0),
    ])


def not_open():
    w = h = 48
    return w, h, render(w, h, [
        (lambda x, y: sd_round_rect(x, y, 6, 10, 42, 38, 4), rgb(0xD0D3DA), 1.0),
        (lambda x, y: sd_segment(x, y, 12, 20, 36, 20, 1.5), (255, 255, 255), 1.0),
        (lambda x, y: sd_segment(x, y, 12, 28, 28, 28, 1.5), (255, 255, 255), 1.0),
    ])


def copy_icon():
    """The control window's copy button: two overlapping sheets, outlined."""
    w = h = 16
    grey = rgb(0x5C6370)

    def outline(x0, y0, x1, y1):
        return lambda x, y: abs(sd_round_rect(x, y, x0, y0, x1, y1, 2)) - 0.65

    return w, h, render(w, h, [
        (outline(5.5, 1.5, 14.5, 10.5), grey, 1.0),
        (lambda x, y: sd_round_rect(x, y, 1.5, 5.5, 10.5, 14.5, 2), (255, 255, 255), 1.0),
        (outline(1.5, 5.5, 10.5, 14.5), grey, 1.0),
    ])


def scaled_render(w, h, layers, scale):
    """Renders `layers`, drawn for w x h, at `scale` (2: the same shapes for 2x screens)."""
    moved = [(lambda x, y, f=f: f(x / scale, y / scale), c, a) for f, c, a in layers]
    return w * scale, h * scale, render(w * scale, h * scale, moved)


def management(scale=1):
    """The main window's management button "guanlihoutai": a grey screen on its stand with three
    bars of a chart, 22 x 22."""
    grey = rgb(0x8A8F99)
    w = h = 22

    def frame(x, y):
        outer = sd_round_rect(x, y, 2, 3, 20, 16, 2)
        inner = sd_round_rect(x, y, 3.5, 4.5, 18.5, 14.5, 1)
        return max(outer, -inner)

    return scaled_render(w, h, [
        (frame, grey, 1.0),
        (lambda x, y: sd_segment(x, y, 11, 16, 11, 18.5, 0.75), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 7, 19, 15, 19, 0.75), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 7, 12.5, 7, 10, 0.8), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 11, 12.5, 11, 7, 0.8), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 15, 12.5, 15, 8.5, 0.8), grey, 1.0),
    ], scale)


def update_badge(scale=1):
    """The update badge "update": a red dot, 8 x 8."""
    return scaled_render(8, 8, [(lambda x, y: sd_circle(x, y, 4, 4, 3.6), rgb(0xF04134), 1.0)], scale)


def pull_arrow(up, scale=1):
    """The account button's pull-down arrow, 10 x 6: a grey chevron, pointing up while the menu is
    open ("pull_arrow_up"), down otherwise ("pull_arrow_down")."""
    grey = rgb(0x858585)
    y0, y1 = (5, 1) if up else (1, 5)
    return scaled_render(10, 6, [
        (lambda x, y: sd_segment(x, y, 1.5, y0, 5, y1, 0.75), grey, 1.0),
        (lambda x, y: sd_segment(x, y, 5, y1, 8.5, y0, 0.75), grey, 1.0),
    ], scale)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    os.makedirs(out, exist_ok=True)
    images = {
        "main_cancelNormal": button(0xFFFFFF, 0xD0D3DA),
        "main_cancelHighlight": button(0xF2F3F5, 0xC4C5CC),
        "main_ensureNormal": button(0x035BED, None),
        "main_ensureHighlight": button(0x024BC4, None),
        "window_close": close_cross(),
        "alert_jinggao": warning(),
        "error_image": error_mark(),
        "imoff": meeting_off(),
        "premeeting_on": switch(True),
        "premeeting_off": switch(False),
        "timer_start": timer_button("start"),
        "timer_pause": timer_button("pause"),
        "timer_reset": timer_button("reset"),
        "timer_close": timer_button("close"),
        "zhuanxie": transcribing(),
        "fuzhi-A": copy_icon(),
        "subtitles_arrow_up": arrow(True),
        "subtitles_arrow_down": arrow(False),
        "subtitles_close": strip_close(),
        "subtitles_setting": strip_setting(),
        "subtitles_empty_dark": dots(0x8484A4),
        "subtitles_empty_light": dots(0xD7D7D7),
        "subtitles_font_nor": radio(False),
        "subtitles_font_sel": radio(True),
        "subtitles_bottom_nor": strip_place(False, False),
        "subtitles_bottom_sel": strip_place(False, True),
        "subtitles_top_nor": strip_place(True, False),
        "subtitles_top_sel": strip_place(True, True),
        "subtitles_merge": merge_icon(),
        "subtitles_notopen": not_open(),
        "zx_title": zx_icon("title"),
        "zx_fangda": zx_icon("fangda"),
        "zx_suoxiao": zx_icon("suoxiao"),
        "zx_guanbi": zx_icon("guanbi"),
        "guanlihoutai": management(),
        "guanlihoutai@2x": management(2),
        "update": update_badge(),
        "update@2x": update_badge(2),
        "pull_arrow_down": pull_arrow(False),
        "pull_arrow_down@2x": pull_arrow(False, 2),
        "pull_arrow_up": pull_arrow(True),
        "pull_arrow_up@2x": pull_arrow(True, 2),
    }
    for name, (w, h, pixels) in images.items():
        png(os.path.join(out, name + ".png"), w, h, pixels)
        print(name, w, h)


if __name__ == "__main__":
    main()
