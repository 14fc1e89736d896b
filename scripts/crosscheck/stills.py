#!/usr/bin/env python3
"""Independent rendering of the six julia-stills pictures, for cross-checking.

Written apart from the C++ code, on the same C library (Python's math module
calls its exp, log, cos, sin, atan) and the same zlib settings. Usage:
  stills.py N > expected.png      (N = 1 .. 6), then cmp with images/...
"""
import math, sys, zlib, struct
def ex(v):
    if v == 0: return 0
    if math.isinf(v) or math.isnan(v): return 1025
    return math.frexp(v)[1]
def mag(re, im):
    k = max(ex(re), ex(im))
    sr = math.ldexp(re, -k) if (re != 0 and math.isfinite(re)) else re
    si = math.ldexp(im, -k) if (im != 0 and math.isfinite(im)) else im
    r = math.sqrt(sr*sr + si*si)
    return math.ldexp(r, k) if math.isfinite(r) and r != 0 else r
PI = 3.141592653589793
def atan2t(y, x):
    def isnz(v): return v == 0 and math.copysign(1, v) < 0
    if x > 0: return math.atan(y/x)
    if x == 0 and y > 0: return 1.5707963267948966
    if x < 0 and y > 0: return math.atan(y/x) + PI
    if (x <= 0 and y < 0) or (x < 0 and isnz(y)) or (isnz(x) and isnz(y)): return -atan2t(-y, x)
    if y == 0 and (x < 0 or isnz(x)): return PI
    if x == 0 and y == 0: return y
    return x + y
def phase(re, im):
    if re == 0 and im == 0: return 0.0
    return atan2t(im, re)
def cpow2(re, im):
    yre, yim = 2.0, 0.0
    if re == 0 and im == 0: return (0.0, 0.0)
    if math.isinf(re) or math.isinf(im): return (math.inf, 0.0)
    L = math.log(mag(re, im)); P = phase(re, im)
    u = L*yre - P*yim; v = L*yim + P*yre
    e = math.exp(u)
    return (e*math.cos(v), e*math.sin(v))
def julia(c, n, x, y):
    z = (x, y)
    for _ in range(n-1):
        p = cpow2(*z); z = (p[0]+c[0], p[1]+c[1])
    return z
def red(v):
    p = (v/2.0)*255.0
    if not math.isfinite(p): return 0
    r = round(p)  # python round = half even
    return r % 256
n = int(sys.argv[1]); rows = sys.argv[2] if len(sys.argv) > 2 else "all"
W = H = 800
raw = bytearray()
for j in range(H):
    y = -2.0 + 0.005*j
    raw.append(0)
    for i in range(W):
        x = -2.0 + 0.005*i
        v = mag(*julia((1.0, 1.0), n, x, y))
        raw += bytes((red(v), 0, 0))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
co = zlib.compressobj(-1, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
idat = co.compress(bytes(raw)) + co.flush()
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")
sys.stdout.buffer.write(png)
