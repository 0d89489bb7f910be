#!/usr/bin/env python3
"""Makes the relief image "EarthmapBump" from NOAA's ETOPO5 grid (public domain).

Usage: make_earthmap_bump.py ETOPO5_CDF OUTPUT_PNG

Input: the NetCDF classic file of Debian's ferret-datasets, variable ROSE(ETOPO05_Y = 2161,
ETOPO05_X = 4320), metres, row 0 at the south pole, column 0 at Greenwich, 1/12 degree steps.
Output: a 1000 x 500 8-bit grey PNG with north at the top and longitude 180 (= -180) at the
left edge, each pixel a 0.36 degree cell: the mean height above sea level of the grid points in
the cell (sea counts as 0), scaled so that the highest cell mean is 255. Sea is 0.

Only the standard library is used, so that the script runs on any Debian machine.
"""

import struct
import sys
import zlib

WIDTH = 1000
HEIGHT = 500
CELL = 360.0 / WIDTH  # degrees per output pixel, both ways

NC_TYPES = {1: ("b", 1), 2: ("c", 1), 3: (">h", 2), 4: (">i", 4), 5: (">f", 4), 6: (">d", 8)}


class Reader:
    """Just enough of the NetCDF classic format (versions 1 and 2) to find variables."""

    def __init__(self, data):
        self.data = data
        self.at = 0
        magic = data[:4]
        if magic not in (b"CDF\x01", b"CDF\x02"):
            raise ValueError("not a NetCDF classic file")
        self.offset_size = 4 if magic[3] == 1 else 8
        self.at = 4
        self.int()  # number of records
        self.dims = [(name, size) for name, size in self.list(lambda: (self.name(), self.int()))]
        self.attributes()
        self.variables = {}
        for name, dims, kind, begin in self.list(self.variable):
            self.variables[name] = (dims, kind, begin)

    def int(self):
        (value,) = struct.unpack_from(">i", self.data, self.at)
        self.at += 4
        return value

    def name(self):
        length = self.int()
        text = self.data[self.at:self.at + length].decode("ascii")
        self.at += (length + 3) // 4 * 4
        return text

    def list(self, item):
        tag = self.int()
        count = self.int()
        if tag == 0 and count == 0:
            return []
        return [item() for _ in range(count)]

    def attributes(self):
        def attribute():
            self.name()
            kind = self.int()
            count = self.int()
            self.at += (count * NC_TYPES[kind][1] + 3) // 4 * 4
        self.list(attribute)

    def variable(self):
        name = self.name()
        dims = [self.dims[self.int()] for _ in range(self.int())]
        self.attributes()
        kind = self.int()
        self.int()  # vsize
        fmt = ">i" if self.offset_size == 4 else ">q"
        (begin,) = struct.unpack_from(fmt, self.data, self.at)
        self.at += self.offset_size
        return name, dims, kind, begin

    def values(self, name):
        dims, kind, begin = self.variables[name]
        count = 1
        for _, size in dims:
            count *= size
        fmt, size = NC_TYPES[kind]
        return list(struct.unpack_from(">%d%s" % (count, fmt[-1]), self.data, begin)), [s for _, s in dims]


# The two known bad stretches of the grid near 81.2 S, where values drop towards 0: (row, first
# column, last column), that is 81.25 S from 0 to 39.92 E and 81.17 S from 339.5 to 359.92 E.
BAD_STRETCHES = ((105, 0, 479), (106, 4074, 4319))


def repair_antarctic_rows(heights, columns):
    """Replaces each point of the bad stretches by the mean of its neighbours in latitude."""
    for row, first, last in BAD_STRETCHES:
        for column in range(first, last + 1):
            below = heights[(row - 1) * columns + column]
            above = heights[(row + 1) * columns + column]
            heights[row * columns + column] = 0.5 * (below + above)
    return sum(last - first + 1 for _, first, last in BAD_STRETCHES)


def write_grey_png(path, width, height, pixels):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    raw = bytearray()
    for row in range(height):
        raw.append(0)  # no filter
        raw += pixels[row * width:(row + 1) * width]
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_earthmap_bump.py ETOPO5_CDF OUTPUT_PNG")
    with open(sys.argv[1], "rb") as source:
        reader = Reader(source.read())
    heights, (rows, columns) = reader.values("ROSE")
    latitudes, _ = reader.values("ETOPO05_Y")
    longitudes, _ = reader.values("ETOPO05_X")
    if rows != 2161 or columns != 4320 or latitudes[0] > -89.9 or longitudes[0] != 0.0:
        sys.exit("unexpected ETOPO5 layout: %d x %d from (%g, %g)" % (rows, columns, latitudes[0], longitudes[0]))
    print("repaired %d points of the bad Antarctic rows" % repair_antarctic_rows(heights, columns))

    # Column c of the grid lies c/12 degrees east; output column 0 starts at 180 degrees east.
    column_cell = [int(((c / 12.0 + 180.0) % 360.0) / CELL) for c in range(columns)]
    sums = [0.0] * (WIDTH * HEIGHT)
    counts = [0] * (WIDTH * HEIGHT)
    for row in range(rows):
        latitude = -90.0 + row / 12.0
        base = min(HEIGHT - 1, int((90.0 - latitude) / CELL)) * WIDTH
        line = heights[row * columns:(row + 1) * columns]
        for column, height in enumerate(line):
            cell = base + column_cell[column]
            counts[cell] += 1
            if height > 0.0:
                sums[cell] += height
    if min(counts) == 0:
        sys.exit("an output cell received no grid point")
    means = [s / n for s, n in zip(sums, counts)]
    highest = max(means)
    pixels = bytes(min(255, int(round(m / highest * 255.0))) for m in means)
    write_grey_png(sys.argv[2], WIDTH, HEIGHT, pixels)
    print("highest cell mean %.0f m; wrote %s" % (highest, sys.argv[2]))


if __name__ == "__main__":
    main()
