#!/usr/bin/env python3
"""Draws the sign-in window's images (plain shapes, our own drawing) into resources/images, with
the shape helpers of draw-ui-images.py, and the "loading" animation as an animated GIF.

Usage: scripts/draw-login-images.py [output-folder]
"""
import importlib.util
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("ui_images", os.path.join(HERE, "draw-ui-images.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)
rgb, render, png = ui.rgb, ui.render, ui.png
sd_round_rect, sd_circle, sd_segment = ui.sd_round_rect, ui.sd_circle, ui.sd_segment

THEME = 0x035BED
WHITE = (255, 255, 255)


def rounded(w, h, r, fill, border=None):
    layers = []
    if border is not None:
        layers.append((lambda x, y: sd_round_rect(x, y, 0, 0, w, h, r), rgb(border), 1.0))
        layers.append((lambda x, y: sd_round_rect(x, y, 1, 1, w - 1, h - 1, max(r - 1, 0)), rgb(fill), 1.0))
    else:
        layers.append((lambda x, y: sd_round_rect(x, y, 0, 0, w, h, r), rgb(fill), 1.0))
    return w, h, render(w, h, layers)


def clear_x():
    w = h = 20
    return w, h, render(w, h, [
        (lambda x, y: sd_circle(x, y, 10, 10, 7), rgb(0xC4C5CC), 1.0),
        (lambda x, y: sd_segment(x, y, 7.2, 7.2, 12.8, 12.8, 0.8), WHITE, 1.0),
        (lambda x, y: sd_segment(x, y, 12.8, 7.2, 7.2, 12.8, 0.8), WHITE, 1.0),
    ])


def gear(color, scale=1):
    """A 20 x 20 gear; `scale` 2 draws the same shape for 2x screens."""
    w = h = 20

    def teeth(x, y):
        a = math.atan2(y - 10, x - 10)
        r = math.hypot(x - 10, y - 10)
        tooth = 8.2 if math.cos(8 * a) > 0.2 else 6.6
        return r - tooth

    layers = [
        (teeth, color, 1.0),
        (lambda x, y: sd_circle(x, y, 10, 10, 2.8), (0, 0, 0), 0.0),
        (lambda x, y: -sd_circle(x, y, 10, 10, 2.8) if False else sd_circle(x, y, 10, 10, 2.6), WHITE, 1.0),
    ]
    scaled = [(lambda x, y, f=f: f(x / scale, y / scale), c, a) for f, c, a in layers]
    return w * scale, h * scale, render(w * scale, h * scale, scaled)


def eye(open_):
    w = h = 20
    grey = rgb(0xA5A5A5)
    layers = [
        (lambda x, y: abs(math.hypot((x - 10) / 1.6, (y - 10)) - 4.2) - 0.6, grey, 1.0),
        (lambda x, y: sd_circle(x, y, 10, 10, 2.0), grey, 1.0),
    ]
    if not open_:
        layers.append((lambda x, y: sd_segment(x, y, 4, 15, 16, 5, 0.7), grey, 1.0))
    return w, h, render(w, h, layers)


def gradient(w, h, top, bottom):
    t, b = rgb(top), rgb(bottom)
    out = []
    for y in range(h):
        f = y / max(h - 1, 1)
        c = tuple(round(t[i] + (b[i] - t[i]) * f) for i in range(3))
        out.extend([c + (255,)] * w)
    return w, h, out


def logo():
    w, h = 120, 32
    blue = rgb(THEME)
    return w, h, render(w, h, [
        (lambda x, y: sd_round_rect(x, y, 2, 4, 42, 28, 6), blue, 1.0),
        (lambda x, y: sd_circle(x, y, 22, 16, 7), WHITE, 1.0),
        (lambda x, y: sd_circle(x, y, 22, 16, 4), blue, 1.0),
        (lambda x, y: sd_round_rect(x, y, 50, 11, 118, 21, 5), blue, 1.0),
    ])


# ---- the animated GIF ------------------------------------------------------------------------

def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    size, nxt = min_size + 1, end + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8

    emit(clear)
    cur = b""
    for i in indices:
        nxt_seq = cur + bytes([i])
        if nxt_seq in table:
            cur = nxt_seq
            continue
        emit(table[cur])
        if nxt < 4096:
            table[nxt_seq] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([k]): k for k in range(clear)}
            size, nxt = min_size + 1, end + 1
        cur = bytes([i])
    if cur:
        emit(table[cur])
    emit(end)
    if nbits:
        out.append(bits & 255)
    return bytes(out)


def loading_gif(path, size=48):
    """The spinner: eight dots fading round a circle, 12 frames. `size` scales the 48 x 48 drawing
    (the main window's "loading_min" is 12 x 12)."""
    w = h = size
    k_ = size / 48
    frames = 12
    palette = [WHITE] + [tuple(round(255 + (c - 255) * k / 7) for c in rgb(THEME)) for k in range(1, 8)]
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF2, 0, 0))  # 8-colour global table
    for c in palette:
        data += bytes(c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for f in range(frames):
        idx = []
        for y in range(h):
            for x in range(w):
                best = 0
                for k in range(8):
                    a = 2 * math.pi * (k - f) / 8
                    cx, cy = (24 + 16 * math.cos(a)) * k_, (24 + 16 * math.sin(a)) * k_
                    if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= max(3.6 * k_, 1.0):
                        best = 1 + (k - f) % 8 if (k - f) % 8 < 7 else 7
                        best = max(1, min(7, 7 - (k - f) % 8))
                idx.append(best)
        # 80 ms; colour 0 transparent; each frame cleared before the next (disposal 2)
        data += b"\x21\xF9\x04\x09" + struct.pack("<H", 8) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data += bytes([3])
        body = lzw(idx, 3)
        for i in range(0, len(body), 255):
            chunk = body[i:i + 255]
            data += bytes([len(chunk)]) + chunk
        data += b"\x00"
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def check_box(ticked, scale=1):
    """The sign-in pages' 14 x 14 check box: an empty grey-bordered box, or the theme-coloured box
    with a white tick. `scale` 2 draws the same shapes for 2x screens."""
    w = h = 14
    box = lambda x, y: sd_round_rect(x, y, 0.5, 0.5, 13.5, 13.5, 2.5)
    inner = lambda x, y: sd_round_rect(x, y, 1.5, 1.5, 12.5, 12.5, 1.5)
    if ticked:
        layers = [
            (box, rgb(THEME), 1.0),
            (lambda x, y: sd_segment(x, y, 3.6, 7.2, 6.0, 9.8, 0.9), WHITE, 1.0),
            (lambda x, y: sd_segment(x, y, 6.0, 9.8, 10.6, 4.4, 0.9), WHITE, 1.0),
        ]
    else:
        layers = [(box, rgb(0xB4B8C2), 1.0), (inner, WHITE, 1.0)]
    scaled = [(lambda x, y, f=f: f(x / scale, y / scale), c, a) for f, c, a in layers]
    return w * scale, h * scale, render(w * scale, h * scale, scaled)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(out, exist_ok=True)
    images = {
        "accout_x": clear_x(),
        "setting_save_normal": rounded(68, 24, 12, THEME),
        "lg_first_ok": rounded(72, 21, 4, THEME),
        "lg_first_no": rounded(72, 21, 4, 0xFFFFFF, 0xD0D3DA),
        "public_commit_normal": rounded(250, 42, 6, THEME),
        "public_commit_disable": rounded(250, 42, 6, 0xB3CDFA),
        "public_setting_normal": gear(rgb(0x8A8F99)),
        "public_setting_normal@2x": gear(rgb(0x8A8F99), 2),
        "start_setting": gear(WHITE),
        "start_login_bgm": rounded(124, 42, 21, THEME),
        "start_img": gradient(350, 500, 0x2F7BF5, 0xDCE8FD),
        "start_logo": logo(),
        "lg_pwd_hidden": eye(False),
        "lg_pwd_shown": eye(True),
        "login_auto_normal": check_box(False),
        "login_auto_normal@2x": check_box(False, 2),
        "public_marquee": check_box(False),
        "public_marquee@2x": check_box(False, 2),
        "public_check": check_box(True),
        "public_check@2x": check_box(True, 2),
    }
    for name, (w, h, pixels) in images.items():
        png(os.path.join(out, name + ".png"), w, h, pixels)
        print(name, w, h)
    loading_gif(os.path.join(out, "loading.gif"))
    print("loading.gif 48 48")
    loading_gif(os.path.join(out, "loading_min.gif"), 12)
    print("loading_min.gif 12 12")


if __name__ == "__main__":
    main()
