"""Reads the game's screenshots: 8-bit indexed PNGs, as `shot:` and PrintScreen write them."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_indexed_png(path):
    """Width, height, rows of palette indices and the palette (RGB triples) of an 8-bit indexed
    PNG; None while the file is not yet whole (the game may still be writing it)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE) or b"IEND" not in data:
        return None
    at, chunks = len(SIGNATURE), {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if depth != 8 or colour != 3:
        raise ValueError("%s: not an 8-bit indexed PNG" % path)
    palette = chunks[b"PLTE"]
    raw = zlib.decompress(chunks[b"IDAT"])
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(row)
        previous = row
    return width, height, rows, [palette[3 * i:3 * i + 3] for i in range(len(palette) // 3)]
