#!/usr/bin/env python3
"""Writes the hand-made transport files the xport cases read, with a
writer of its own (struct and an IBM float encoder written here), and
records what pandas reads from ref.xpt, the file fdasave wrote for
roundtrip.do, in ref_pandas.txt.

Run from this folder: python3 make_fixtures.py (needs python3-pandas for
the pandas view). The cases need no Python."""
import math
import struct

REC = 80
LIB = b"HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000  "
MEM = b"HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140  "
DSC = b"HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000  "
OBS = b"HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000  "
STAMP = b"01JAN20:10:00:00"


def pad(b, n, fill=b" "):
    return b[:n] + fill * (n - len(b[:n]))


def pad_rec(b):
    return b + b" " * ((-len(b)) % REC)


def ibm(x):
    """IEEE double to 8 IBM hexadecimal floating-point bytes."""
    if x == 0:
        return b"\0" * 8
    sign = 0x80 if x < 0 else 0
    x = abs(x)
    e = 0
    while x >= 1:
        x /= 16
        e += 1
    while x < 1 / 16:
        x *= 16
        e -= 1
    frac = int(round(x * (1 << 56)))
    return bytes([sign | (e + 64)]) + frac.to_bytes(7, "big")


def missing(ch):
    return ch.encode() + b"\0" * 7


def namestr(kind, length, num, name, label=b"", fmt=b"", pos=0):
    return (struct.pack(">hhHh", kind, 0, length, num) + pad(name, 8) + pad(label, 40) +
            pad(fmt, 8) + struct.pack(">hhh", 0, 0, 0) + b"  " + b" " * 8 +
            struct.pack(">hhi", 0, 0, pos) + b"\0" * 52)


def member(name, vars_, rows):
    """vars_: (kind, length, name, label, format); rows: lists of bytes."""
    out = MEM + DSC
    out += pad(b"SAS", 8) + pad(name, 8) + pad(b"SASDATA 6.06    bsd4.2", 48) + STAMP
    out += pad(STAMP, 80)
    out += pad(b"HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000" +
               b"%04d" % len(vars_) + b"0" * 20, 80)
    ns, pos = b"", 0
    for i, (kind, length, vname, label, fmt) in enumerate(vars_):
        ns += namestr(kind, length, i + 1, vname, label, fmt, pos)
        pos += length
    out += pad_rec(ns) + OBS
    out += pad_rec(b"".join(b"".join(r) for r in rows))
    return out


def library(*members):
    head = LIB + pad(b"SAS     SAS     SASLIB  6.06    bsd4.2", 64) + STAMP + pad(STAMP, 80)
    return head + b"".join(members)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# Formats of every class, a user format, short numbers and missing codes.
write("kinds.xpt", library(member(b"KINDS", [
    (1, 8, b"D", b"a date", b"DATE"),
    (1, 8, b"DT", b"", b"DATETIME"),
    (1, 8, b"T", b"", b"TIME"),
    (1, 8, b"U", b"", b"MYFMT"),
    (1, 3, b"SHORT", b"three bytes", b"BEST"),
    (2, 3, b"S", b"", b""),
], [
    [ibm(21915), ibm(1.5e9), ibm(3600), ibm(1), b"\x41\x10\x00", b"abc"],
    [missing("_"), missing("."), missing("Z"), b".\x01" + b"\0" * 6, b"\xc1\x20\x00", b"d  "],
])))

# A member with a 3000-byte string, then a second and a third member.
wide = b"x" * 2990 + b"0123456789"
write("three.xpt", library(
    member(b"WIDE", [(2, 3000, b"W", b"", b""), (1, 8, b"N", b"", b"")],
           [[wide, ibm(7)]]),
    member(b"ABC", [(1, 8, b"X", b"", b"")], [[ibm(1)], [ibm(2)]]),
    member(b"LAST", [(1, 8, b"Y", b"", b"")], [[ibm(9)]]),
))

# A string width above 32767 (read as a 16-bit unsigned number), with a
# row that the file does not hold.
write("huge_width.xpt", library(member(b"HW", [(2, 40000, b"S", b"", b""), (1, 8, b"N", b"", b"")], [])))

# A string variable that carries a format.
write("strfmt.xpt", library(member(b"SF", [(2, 2, b"S", b"", b"MYFMT")], [[b"ab"]])))

# All-string rows whose last one is blank: read as padding.
write("blanklast.xpt", library(member(b"BL", [(2, 4, b"A", b"", b"")],
                                      [[b"ab  "], [b"cd  "], [b"    "]])))

# A data file whose value labels come from the formats files below.
write("labelled.xpt", library(member(b"LAB", [(1, 8, b"X", b"", b"COLOR")],
                                     [[ibm(1)], [ibm(2)], [ibm(3)]])))


def formats(rows, extra=()):
    cols = [(2, 8, b"FMTNAME", b"", b""), (2, 12, b"START", b"", b""),
            (2, 40, b"LABEL", b"", b"")] + list(extra)
    return library(member(b"FORMATS", cols, rows))


def frow(name, start, label, *extra):
    return [pad(name, 8), pad(start, 12), pad(label, 40)] + [pad(e, 12) for e in extra]


write("fmt_good.xpf", formats([frow(b"COLOR", b"1", b"red"), frow(b"COLOR", b"2", b"a much longer green"),
                               frow(b"COLOR", b"2", b"second text ignored")]))
write("fmt_range.xpf", formats([frow(b"COLOR", b"1", b"red", b"2")], [(2, 12, b"END", b"", b"")]))
write("fmt_type.xpf", formats([frow(b"COLOR", b"1", b"red", b"C")], [(2, 12, b"TYPE", b"", b"")]))
write("fmt_frac.xpf", formats([frow(b"COLOR", b"1.5", b"red")]))
write("fmt_split.xpf", formats([frow(b"COLOR", b"1", b"red"), frow(b"OTHER", b"1", b"x"),
                                frow(b"COLOR", b"2", b"blue")]))

# Damaged files, one for each check of the header chain.
good = library(member(b"OK", [(1, 8, b"X", b"", b"")], [[ibm(1)]]))
write("bad_type.xpt", good[:640] + b"\x00\x07" + good[642:])
write("bad_numlen.xpt", good[:644] + b"\x00\x09" + good[646:])
write("bad_count.xpt", good[:614] + b"00x1" + good[618:])
write("bad_nodesc.xpt", good[:320] + OBS + good[400:])
write("not_xpt.xpt", b"plain text, not a transport file\n" * 3)
write("short.xpt", good[:700])

try:
    import pandas as pd
    import pandas.io.sas.sas_xport
except ImportError:
    raise SystemExit("pandas is needed for ref_pandas.txt; fixtures written")
rd = pd.io.sas.sas_xport.XportReader("ref.xpt")
lines = ["member " + rd.member_info["set_name"]]
for f in rd.fields:
    lines.append("%s %s len=%d label=%r format=%r" % (f["name"].decode(), f["ntype"], f["field_length"],
                                                      f["label"].decode(), f["nform"].decode()))
df = pd.read_sas("ref.xpt", format="xport")
for i, row in df.iterrows():
    lines.append(" ".join("NaN" if (isinstance(v, float) and math.isnan(v)) else
                          (v.decode() if isinstance(v, bytes) else repr(v)) for v in row))
with open("ref_pandas.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
