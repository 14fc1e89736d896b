#!/usr/bin/env python3
"""Independent rendering of julia-frames frames, for cross-checking.

Written apart from the C++ code: the programme, the option advance, the beat
lists, the escape value (the C library's pow, log, sqrt and sin through
Python's math module), the colours and the rings. Usage:
  frames.py OUTDIR FRAME[,FRAME...] ROWSTEP
compares every ROWSTEP-th row of the named frames in OUTDIR; ROWSTEP 1 also
re-encodes each frame and compares the whole file.
"""

import math, sys, zlib, struct
I64MIN = -2**63
def wrap(v): return ((v + 2**63) % 2**64) - 2**63
def kick_list(base, K):
    return [base + round(float(k) * 27.690177678640108) for k in range(K + 1)]
def bar_list(K):
    return [554 + round((float(k) * 13.845088839320054) * 4.0) for k in range(K + 1)]
KE, KL = set(kick_list(554, 7421)), set(kick_list(7643, 10000))
BE, BL = set(bar_list(7421)), set(bar_list(100000))
D = dict(frame=0, out=111, depth=10, zoom=0.3, zoomStep=0.0001, cXstep=0.0, cYstep=0.0,
         saturation=0.0, kick=False, circles=0, cFrames=0)
def nxt(o):
    f = o['frame']; n = dict(o)
    kl = ({-1} if not o['kick'] else (KE if f < 7422 else KL))
    bl = BE if f < 7422 else BL
    isk = f in kl
    n['frame'] = f + 1
    n['depth'] = o['depth'] + 1 if isk else o['depth']
    if o['zoom'] > 2.0: n['zoom'] = 0.0
    elif isk: n['zoom'] = o['zoom'] + (o['zoomStep'] * 10.0)
    else: n['zoom'] = o['zoom'] + o['zoomStep']
    if o['circles'] == 0: cf = 0
    elif o['cFrames'] != 0: cf = o['cFrames'] - 1
    else: cf = 18 if f in bl else 0
    n['cFrames'] = cf
    n['circles'] = o['circles'] - 1 if cf == 18 else o['circles']
    return n
steps = [
 dict(out=554, cXstep=0.0001, cYstep=0.001), dict(out=4098, kick=True),
 dict(out=4541, zoomStep=0.0005, cXstep=0.00015, cYstep=0.0015),
 dict(out=5427, zoom=0.5, zoomStep=0.0007, cXstep=0.0002, cYstep=0.002, saturation=1/7, circles=8, cFrames=24),
 dict(out=5856, zoom=0.5, zoomStep=0.001, cXstep=0.00025, cYstep=0.0025, saturation=2/7),
 dict(out=7421), dict(out=7643, zoomStep=0.0001, kick=False), dict(out=8086, zoomStep=0.001, kick=True),
 dict(out=8972, zoom=0.5, zoomStep=0.0012, cXstep=0.0003, cYstep=0.003, saturation=3/7),
 dict(out=9858, zoom=0.5, zoomStep=0.0015, cXstep=0.00035, cYstep=0.0035, saturation=4/7),
 dict(out=10744, zoom=0.5, zoomStep=0.0017, cXstep=0.0004, cYstep=0.004, saturation=5/7),
 dict(out=11187, zoom=0.5, zoomStep=0.0017, cXstep=0.0004, cYstep=0.004, saturation=6/7),
 dict(out=13402, zoom=0.06, zoomStep=0.004, cXstep=0.0008, cYstep=0.008, saturation=1.0),
 dict(out=14122, zoomStep=-0.0005, cXstep=0.0, cYstep=0.0, saturation=0.0, kick=False, circles=0, cFrames=0)]
def programme():
    o = dict(D)
    for k in range(15):
        if k > 0: o = dict(o); o.update(steps[k-1])
        while True:
            yield o
            if o['frame'] + 1 == o['out']: break
            o = nxt(o)
L = math.log(2.0)
def esc(a, b, cX, cY, N):
    n = N
    while True:
        try:
            s = math.pow(a, 2.0) + math.pow(b, 2.0)
        except OverflowError:
            s = math.inf
        if s >= 4.0: break
        if n > 1:
            a, b = (math.pow(a, 2.0) - math.pow(b, 2.0)) + cX, (a + a) * b + cY  # s < 4: no overflow
            n -= 1
        else: break
    if s == 0 or math.isinf(s) or math.isnan(s): k = I64MIN
    else:
        q = math.log(math.sqrt(s)) / L
        k = I64MIN if not math.isfinite(q) else int(round(q))
    return float(wrap(n - k + 1))
def ch(x):
    if not math.isfinite(x): return 0
    r = round(x)
    if abs(r) >= 2**63: return 0
    return r % 256
def hsv(h, s, v):
    hh = h / 60.0
    i = float(math.floor(hh)) if math.isfinite(hh) else math.nan
    f = hh - i
    V = v * 255.0; P = (v * 255.0) * (1.0 - s); Q = (v * 255.0) * (1.0 - s * f); T = (v * 255.0) * (1.0 - s * (1.0 - f))
    rows = {0.0: (V, T, P), 1.0: (Q, V, P), 2.0: (P, V, T), 3.0: (P, Q, V), 4.0: (T, P, V)}
    return tuple(ch(t) for t in rows.get(i, (V, P, Q)))
def circle(x0, y0, r):
    pts = [(x0, y0 + r), (x0, y0 - r), (x0 + r, y0), (x0 - r, y0)]
    f, dx, dy, x, y = 1 - r, 1, -2 * r, 0, r
    while not (x >= y):
        x2 = x + 1; dx2 = dx + 2
        if f >= 0: y2 = y - 1; dy2 = dy + 2; f2 = f + dy2 + dx2
        else: y2 = y; dy2 = dy; f2 = f + dx
        pts += [(x0+x2,y0+y2),(x0+x2,y0-y2),(x0-x2,y0+y2),(x0-x2,y0-y2),(x0+y2,y0+x2),(x0+y2,y0-x2),(x0-y2,y0+x2),(x0-y2,y0-x2)]
        f, dx, dy, x, y = f2, dx2, dy2, x2, y2
    return pts
def div(a, b):
    if b != 0: return a / b
    if a == 0 or math.isnan(a) or math.isnan(b): return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)
def render(o, rows):
    W, H = 1280, 720
    zoom = o['zoom']; t = float(o['frame'])
    cX = math.sin((-t) * o['cXstep']); cY = math.sin((-t) * o['cYstep'])
    hue = float(o['frame'] % 360)
    ring = set()
    if o['cFrames'] != 0:
        bs = 18 - o['cFrames']
        a = round((float(W) * float(bs)) / 12.0) + 1; b = W // 12
        for r in range(a - (b >> 1), a + (b >> 1) + 1): ring.update(circle(W >> 1, H >> 1, r))
    out = {}
    for y in rows:
        row = bytearray()
        for x in range(W):
            a0 = div(((float(x) - float(W) / 2.0) * 1.5), ((zoom * 0.5) * float(W)))
            b0 = div((float(y) - float(H) / 2.0), ((zoom * 0.5) * float(H)))
            v = esc(a0, b0, cX, cY, o['depth'])
            p = hsv(hue, o['saturation'], abs(math.sin(v)))
            if (x, y) in ring: p = tuple(255 - c for c in p)
            row += bytes(p)
        out[y] = bytes(row)
    return out
def decode(path):
    data = open(path, 'rb').read(); pos = 8; idat = b''
    while pos < len(data):
        ln = struct.unpack('>I', data[pos:pos+4])[0]; t = data[pos+4:pos+8]
        if t == b'IDAT': idat += data[pos+8:pos+8+ln]
        pos += 12 + ln
    raw = zlib.decompress(idat); stride = 1 + 1280 * 3
    return {y: raw[y*stride+1:(y+1)*stride] for y in range(720)}, raw
if __name__ == '__main__':
    outdir = sys.argv[1]; wanted = set(int(a) for a in sys.argv[2].split(',')); step = int(sys.argv[3])
    last = {}
    for o in programme():
        if o['frame'] in wanted: last[o['frame']] = o
    for f in sorted(wanted):
        o = last[f]
        rows = range(0, 720, step)
        mine = render(o, rows)
        theirs, raw = decode('%s/frame%05d.png' % (outdir, f))
        bad = [y for y in rows if mine[y] != theirs[y]]
        print(f, 'depth', o['depth'], 'zoom', o['zoom'], 'cFrames', o['cFrames'], 'rows checked', len(rows), 'mismatching rows', len(bad), flush=True)
    if step == 1:
        for f in sorted(wanted):
            o = last[f]; mine = render(o, range(720))
            raw = b''.join(b'\x00' + mine[y] for y in range(720))
            def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
            co = zlib.compressobj(-1, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
            png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1280, 720, 8, 2, 0, 0, 0)) + chunk(b"IDAT", co.compress(raw) + co.flush()) + chunk(b"IEND", b"")
            print(f, 'whole file identical:', png == open('%s/frame%05d.png' % (outdir, f), 'rb').read(), flush=True)
