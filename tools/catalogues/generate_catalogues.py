#!/usr/bin/python3
"""Regenerates the compiled-in sky catalogues of the sky scene and their names.

Writes src/caelora/catalogues/{starlist,snr_list,pulsar_list,gamma_list}.{h,cpp} (positions)
and {constellation_names,star_names,pulsar_names,gamma_names,snr_names}.{h,cpp} (names, row
for row with the positions) from the public catalogues shipped in Debian 12 data packages
(see README.md beside this file). Every position is a J2000 right ascension and declination
in degrees. The written files are formatted with the tree's clang-format.

Usage: generate_catalogues.py [--output DIR] [--packages DIR] [--keep]

The Debian packages are fetched with `apt-get download` (no installation) and
unpacked with `dpkg -x` into a temporary folder, unless --packages names a
folder that already holds the .deb files. Only the Python 3 standard library
is used. Every check that rejects or corrects an entry prints what it did.
"""

import argparse
import bisect
import glob
import gzip
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# The exact package versions the committed tables were made from.
PACKAGES = {
    "stellarium-data": "0.22.2-1",
    "stellarium": "0.22.2-1",
    "kstars-data": "5:3.6.2-2",
    "xplanet": "1.3.1-3+b1",
}

FIGURES = "usr/share/stellarium/skycultures/western/constellationship.fab"
FIGURES_INFO = "usr/share/stellarium/skycultures/western/info.ini"
FIGURE_NAMES = "usr/share/stellarium/skycultures/western/constellation_names.eng.fab"
STAR_NAMES = "usr/share/stellarium/skycultures/western/star_names.fab"
CROSS_ID = "usr/share/stellarium/stars/default/cross-id.dat"
KSTARS_TEXT = "usr/share/kstars/stars.dat"
KSTARS_BINARY = ["usr/share/kstars/namedstars.dat", "usr/share/kstars/unnamedstars.dat"]
BSC = "usr/share/xplanet/stars/BSC"
STELLARIUM_PROGRAM = "usr/bin/stellarium"
NEBULAE = "usr/share/stellarium/nebulae/default/catalog.dat"
NEBULA_NAMES = "usr/share/stellarium/nebulae/default/names.dat"

# A KStars binary record (mixed epoch) matches a stars.dat J2000 entry within these limits.
MATCH_RADIUS_ARCSEC = 15.0
MATCH_MAGNITUDE = 0.6
HIPPARCOS_EPOCH = 1991.25
# A resolved figure star further than this from its Bright Star Catalogue entry is reported.
BSC_WARN_ARCSEC = 30.0
# A remnant further than this from its own designation takes the designation's position.
SNR_TOLERANCE_DEG = 0.2
# A pulsar further than this outside the box its J-name stands for is rejected.
PSR_NAME_TOLERANCE_ARCMIN = 60.0


class Log:
    """Counts and prints every rejection and correction, grouped by check."""

    def __init__(self):
        self.counts = {}

    def note(self, check, text=None):
        self.counts[check] = self.counts.get(check, 0) + 1
        if text:
            print("  %s: %s" % (check, text))

    def summary(self, title):
        print("%s checks:" % title)
        for check, count in self.counts.items():
            print("  %-60s %d" % (check, count))
        self.counts = {}


def fail(text):
    sys.exit("generate_catalogues: " + text)


# ---------------------------------------------------------------- geometry

def separation_deg(ra1, de1, ra2, de2):
    ra1, de1, ra2, de2 = map(math.radians, (ra1, de1, ra2, de2))
    # Haversine form: exact for the arcsecond separations compared here.
    h = (math.sin((de2 - de1) / 2) ** 2
         + math.cos(de1) * math.cos(de2) * math.sin((ra2 - ra1) / 2) ** 2)
    return math.degrees(2 * math.asin(min(1.0, math.sqrt(h))))


# Equatorial (ICRS/J2000) to Galactic rotation, the Hipparcos definition (ESA SP-1200, 1.5.3).
GALACTIC_MATRIX = [
    [-0.0548755604162154, -0.8734370902348850, -0.4838350155487132],
    [+0.4941094278755837, -0.4448296299600112, +0.7469822444972189],
    [-0.8676661490190047, -0.1980763734312015, +0.4559837761750669],
]


def galactic_to_equatorial(l_deg, b_deg):
    l, b = math.radians(l_deg), math.radians(b_deg)
    g = [math.cos(b) * math.cos(l), math.cos(b) * math.sin(l), math.sin(b)]
    # The transpose of the rotation takes Galactic back to equatorial.
    e = [sum(GALACTIC_MATRIX[i][j] * g[i] for i in range(3)) for j in range(3)]
    return math.degrees(math.atan2(e[1], e[0])) % 360.0, math.degrees(math.asin(max(-1.0, min(1.0, e[2]))))


def check_range(rows, name):
    for label, ra, de in rows:
        if not (0.0 <= ra < 360.0 and -90.0 <= de <= 90.0) or math.isnan(ra) or math.isnan(de):
            fail("%s row %s out of range: %r %r" % (name, label, ra, de))


# ---------------------------------------------------------------- packages

def fetch_packages(cache):
    """Downloads the pinned packages into `cache` (unless present) and unpacks each."""
    roots = {}
    for package, version in PACKAGES.items():
        pattern = os.path.join(cache, "%s_*.deb" % package)
        debs = [d for d in glob.glob(pattern) if deb_field(d, "Package") == package]
        if not debs:
            subprocess.run(["apt-get", "download", "%s=%s" % (package, version)], cwd=cache, check=True)
            debs = [d for d in glob.glob(pattern) if deb_field(d, "Package") == package]
        if len(debs) != 1:
            fail("expected one %s package in %s, found %d" % (package, cache, len(debs)))
        found = deb_field(debs[0], "Version")
        if found != version:
            fail("%s is version %s, the tables are made from %s" % (package, found, version))
        root = os.path.join(cache, "root-" + package)
        if not os.path.isdir(root):
            subprocess.run(["dpkg", "-x", debs[0], root], check=True)
        roots[package] = root
    return roots


def package_licence(root, package):
    """The licence of the package's main files ("Files: *") in its Debian copyright file."""
    with open(os.path.join(root, "usr/share/doc", package, "copyright"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^Files: \*\n(?:[^\n]+\n)*?License: (\S+)", text, re.M)
    if not m:
        fail("%s: no licence for its main files in the copyright file" % package)
    return m.group(1)


def sky_culture_licence(root):
    with open(os.path.join(root, FIGURES_INFO), encoding="utf-8") as f:
        m = re.search(r"^license\s*=\s*(.+)$", f.read(), re.M)
    return m.group(1).strip() if m else "unstated"


def deb_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], check=True,
                          capture_output=True, text=True).stdout.strip()


# ---------------------------------------------------------------- stars

def read_figures(path):
    """The western figures: a list of (abbreviation, [(hip, hip), ...]) in file order."""
    figures = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if not fields:
                continue
            count = int(fields[1])
            hips = [int(x) for x in fields[2:]]
            if len(hips) != 2 * count:
                fail("%s:%d: %d segments announced, %d numbers given" % (path, number, count, len(hips)))
            figures.append((fields[0], list(zip(hips[0::2], hips[1::2]))))
    return figures


def read_cross_id(path):
    """HIP number to the (HD, HR) pairs of its component rows."""
    table = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            cols += [""] * (5 - len(cols))
            hd = int(cols[3]) if cols[3].strip() else 0
            hr = int(cols[4]) if cols[4].strip() else 0
            table.setdefault(int(cols[0]), []).append((hd, hr))
    return table


def read_kstars_binary(path):
    """HD number to (RA, Dec, magnitude, proper motions in mas/yr) of its records (mixed epoch)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[124:126] != b"SK":
        fail("%s: no 'SK' mark after the text header (not little-endian star data?)" % path)
    nfields = struct.unpack_from("<H", data, 127)[0]
    pos = 129
    fields = []
    for _ in range(nfields):
        name = data[pos:pos + 10].split(b"\0")[0].decode("ascii")
        size, ftype = data[pos + 10], data[pos + 11]
        scale = struct.unpack_from("<i", data, pos + 12)[0]
        fields.append((name, size, ftype, scale))
        pos += 16
    expected = ["RA", "Dec", "dRA", "dDec", "parallax", "HD", "mag", "bv_index", "spec_type", "flags", "unused"]
    if [f[0] for f in fields] != expected or sum(f[1] for f in fields) != 32:
        fail("%s: unexpected record layout %r" % (path, fields))
    scale = {f[0]: f[3] for f in fields}
    nindex = struct.unpack_from("<I", data, pos)[0]
    index = [struct.unpack_from("<III", data, pos + 4 + 12 * i) for i in range(nindex)]
    table = {}
    for _trixel, offset, count in index:
        for k in range(count):
            ra, dec, dra, ddec, _plx, hd, mag = struct.unpack_from("<iiiiiih", data, offset + 32 * k)
            if hd:
                table.setdefault(hd, []).append(
                    (ra / scale["RA"] * 15.0, dec / scale["Dec"], mag / scale["mag"],
                     dra / scale["dRA"], ddec / scale["dDec"]))
    return table


def sexagesimal(text, hours):
    sign = -1.0 if text[0] == "-" else 1.0
    body = text.lstrip("+-")
    degrees_part = int(body[0:2]) + int(body[2:4]) / 60.0 + float(body[4:]) / 3600.0
    return sign * degrees_part * (15.0 if hours else 1.0)


class PositionIndex:
    """The stars.dat J2000 entries in declination order for nearest-neighbour look-ups."""

    def __init__(self, path):
        entries = []
        with open(path, encoding="latin-1") as f:
            for line in f:
                if line.startswith("#") or len(line) < 51:
                    continue
                ra = sexagesimal(line[0:9], True)
                de = sexagesimal(line[10:19], False)
                mag = float(line[45:51])
                entries.append((de, ra, mag))
        entries.sort()
        self.entries = entries
        self.decs = [e[0] for e in entries]

    def nearest(self, ra, de, mag, radius_arcsec, dmag):
        r = radius_arcsec / 3600.0
        lo = bisect.bisect_left(self.decs, de - r)
        hi = bisect.bisect_right(self.decs, de + r)
        best = None
        for e_de, e_ra, e_mag in self.entries[lo:hi]:
            if abs(e_mag - mag) > dmag:
                continue
            s = separation_deg(ra, de, e_ra, e_de) * 3600.0
            if s <= radius_arcsec and (best is None or s < best[0]):
                best = (s, e_ra, e_de, e_mag)
        return best


def read_bsc(path):
    """HR number to its J2000 (RA, Dec) in the Bright Star Catalogue, and HR to its magnitude."""
    table, magnitudes = {}, {}
    pattern = re.compile(r'^\s*(\S+)\s+(\S+)\s+(\S+)\s+"[^"]*"\s+(\d+)')
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                table[int(m.group(4))] = (float(m.group(2)) * 15.0, float(m.group(1)))
                magnitudes[int(m.group(4))] = float(m.group(3))
    return table, magnitudes


def build_stars(root_data, root_kstars, root_xplanet, log):
    figures = read_figures(os.path.join(root_data, FIGURES))
    cross = read_cross_id(os.path.join(root_data, CROSS_ID))
    binary = {}
    for name in KSTARS_BINARY:
        for hd, recs in read_kstars_binary(os.path.join(root_kstars, name)).items():
            binary.setdefault(hd, []).extend(recs)
    positions = PositionIndex(os.path.join(root_kstars, KSTARS_TEXT))
    bsc, bsc_magnitudes = read_bsc(os.path.join(root_xplanet, BSC))

    resolved = {}
    separations = []

    def resolve(hip):
        if hip in resolved:
            return resolved[hip]
        ids = cross.get(hip)
        if not ids:
            fail("HIP %d of the figures has no cross-identification" % hip)
        found = None
        for hd, _hr in ids:
            for ra, de, mag, pm_ra, pm_de in binary.get(hd, []) if hd else []:
                # The record may be at J2000 or at the Hipparcos epoch: try it as it is and moved to J2000.
                years = 2000.0 - HIPPARCOS_EPOCH
                moved = (ra + pm_ra * years / 3.6e6 / max(1e-9, math.cos(math.radians(de))),
                         de + pm_de * years / 3.6e6)
                for try_ra, try_de in ((ra, de), moved):
                    match = positions.nearest(try_ra % 360.0, try_de, mag, MATCH_RADIUS_ARCSEC, MATCH_MAGNITUDE)
                    if match and (found is None or match[0] < found[0]):
                        found = match
        if found:
            result = (found[1], found[2], "KStars", found[3])
        else:
            hrs = [hr for _hd, hr in ids if hr in bsc]
            if not hrs:
                fail("HIP %d (HD/HR %r) resolves neither in KStars nor in the BSC" % (hip, ids))
            result = bsc[hrs[0]] + ("BSC", bsc_magnitudes[hrs[0]])
            log.note("figure star not found by HD in KStars, taken from the BSC by HR",
                     "HIP %d -> HR %d" % (hip, hrs[0]))
        # Independent comparison with the Bright Star Catalogue where the star is in it.
        for _hd, hr in ids:
            if hr in bsc and result[2] == "KStars":
                s = separation_deg(result[0], result[1], *bsc[hr]) * 3600.0
                separations.append(s)
                if s > BSC_WARN_ARCSEC:
                    log.note("figure star more than %g\" from its BSC entry (kept)" % BSC_WARN_ARCSEC,
                             "HIP %d HR %d %.1f\"" % (hip, hr, s))
                break
        resolved[hip] = result
        return result

    rows = []
    # Each distinct star: (HIP, its first row, the figure it first appears in).
    stars = []
    first_row = {}
    segments = 0
    for figure, (abbrev, pairs) in enumerate(figures):
        for a, b in pairs:
            for hip in (a, b):
                position = resolve(hip)
                if hip not in first_row:
                    first_row[hip] = len(rows)
                    stars.append((hip, len(rows), figure))
                rows.append(("%s HIP %d" % (abbrev, hip), position[0], position[1]))
            segments += 1
    separations.sort()
    if separations:
        print("stars: %d figures, %d segments, %d distinct stars; against the BSC (%d stars): "
              "median %.2f\", 90th percentile %.2f\", largest %.2f\""
              % (len(figures), segments, len(resolved), len(separations),
                 separations[len(separations) // 2], separations[int(len(separations) * 0.9)],
                 separations[-1]))
    log.summary("stars")
    return figures, rows, stars, resolved


# ---------------------------------------------------------------- names of the figures and their stars

def read_figure_names(path):
    """Abbreviation to the English name (the translatable one) of each western constellation."""
    names = {}
    pattern = re.compile(r'^(\w+)\s+"[^"]*"\s+_\("([^"]+)"\)')
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            m = pattern.match(line)
            if not m:
                fail("%s:%d: unreadable line %r" % (path, number, line))
            names[m.group(1)] = m.group(2)
    return names


def unit_vector(ra, de):
    ra, de = math.radians(ra), math.radians(de)
    return [math.cos(de) * math.cos(ra), math.cos(de) * math.sin(ra), math.sin(de)]


# A figure drawn in two pieces on either side of another figure: the mean of all its stars would
# stand in the other one (Serpens's lies in Ophiuchus, 13 deg from its nearest star), so its
# label stands at the mean of its larger piece (Serpens Caput, the head).
LABEL_LARGER_PIECE = {"Ser"}


def largest_piece(pairs):
    """The stars of the largest connected piece of a figure's segments."""
    parent = {}

    def root(x):
        while parent.setdefault(x, x) != x:
            x = parent[x]
        return x
    for a, b in pairs:
        parent[root(a)] = root(b)
    pieces = {}
    for hip in {hip for pair in pairs for hip in pair}:
        pieces.setdefault(root(hip), []).append(hip)
    return max(pieces.values(), key=len)


def build_constellation_names(root_data, figures, resolved):
    """Per figure, in file order: abbreviation, name, label point, first row and row count in star_info."""
    names = read_figure_names(os.path.join(root_data, FIGURE_NAMES))
    rows, first = [], 0
    for abbrev, pairs in figures:
        if abbrev not in names:
            fail("figure %s has no name in %s" % (abbrev, FIGURE_NAMES))
        hips = sorted(largest_piece(pairs) if abbrev in LABEL_LARGER_PIECE else {hip for pair in pairs for hip in pair})
        # The mean of the unit vectors, normalised: the figure's centre on the sphere.
        total = [0.0, 0.0, 0.0]
        for hip in hips:
            v = unit_vector(resolved[hip][0], resolved[hip][1])
            total = [t + c for t, c in zip(total, v)]
        norm = math.sqrt(sum(t * t for t in total))
        if norm < 1e-6 * len(hips):
            fail("figure %s: its stars' mean direction is undefined" % abbrev)
        ra = math.degrees(math.atan2(total[1], total[0])) % 360.0
        de = math.degrees(math.asin(max(-1.0, min(1.0, total[2] / norm))))
        rows.append((abbrev, names[abbrev], ra, de, first, 2 * len(pairs)))
        first += 2 * len(pairs)
    if len(names) != len(figures):
        fail("%d names for %d figures" % (len(names), len(figures)))
    print("constellation names: %d" % len(rows))
    return rows


def read_star_names(path):
    """HIP number to its first name in the file (the usual one: the file lists it first)."""
    names = {}
    pattern = re.compile(r'^\s*(\d+)\|_\("([^"]+)"\)')
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            m = pattern.match(line)
            if not m:
                fail("%s:%d: unreadable line %r" % (path, number, line))
            names.setdefault(int(m.group(1)), m.group(2))
    return names


def build_star_names(root_data, figure_stars, resolved):
    """The named figure stars in order of first appearance: name, HIP, first row, figure, magnitude."""
    names = read_star_names(os.path.join(root_data, STAR_NAMES))
    rows = [(names[hip], hip, row, figure, resolved[hip][3]) for hip, row, figure in figure_stars if hip in names]
    print("star names: %d of the %d figure stars are named (%d names in the file)"
          % (len(rows), len(figure_stars), len(names)))
    return rows


# ---------------------------------------------------------------- pulsars

def read_pulsar_catalogue(program):
    """The pulsar JSON embedded in the program as a length-prefixed zlib stream."""
    with open(program, "rb") as f:
        data = f.read()
    start = 0
    while True:
        i = data.find(b"\x78\x9c", start)
        if i < 0:
            fail("%s: no embedded pulsar catalogue found" % program)
        start = i + 1
        if i < 4:
            continue
        length = struct.unpack_from(">I", data, i - 4)[0]
        if not 100000 <= length <= 50000000:
            continue
        try:
            text = zlib.decompressobj().decompress(data[i:], length + 1)
        except zlib.error:
            continue
        if len(text) != length or b'"pulsars"' not in text:
            continue
        catalogue = json.loads(text.decode("utf-8"))
        if "pulsars" in catalogue and "shortName" in catalogue:
            return catalogue


NAME_PATTERN = re.compile(r"^PSR J(\d\d)(\d\d)([+-])(\d\d)(\d\d)?(\d)?([A-Za-z]*)$")
RA_PATTERN = re.compile(r"^(\d\d)h(\d\d)m(\d\d?(?:\.\d+)?)s$")
DE_PATTERN = re.compile(r"^([+-]?)(\d\d?)d(\d\d)m(\d\d?(?:\.\d+)?)s$")


def name_box_distance_arcmin(ra, de, m):
    """How far (arcmin) the position lies outside the RA/Dec box its J-name stands for."""
    ra_lo = (int(m.group(1)) * 60 + int(m.group(2))) / 4.0   # degrees (1 minute of time = 0.25 deg)
    ra_hi = ra_lo + 0.25
    dd, dm = int(m.group(4)), m.group(5)
    de_lo = dd + (int(dm) / 60.0 if dm else 0.0)
    de_hi = de_lo + (1.0 / 60.0 if dm else 1.0)
    if m.group(6):
        de_lo += int(m.group(6)) / 600.0
        de_hi = de_lo + 1.0 / 600.0
    if m.group(3) == "-":
        de_lo, de_hi = -de_hi, -de_lo
    # RA offset on the sky, wrapping at 0h.
    dra = 0.0
    if not ra_lo <= ra < ra_hi:
        dra = min((ra_lo - ra) % 360.0, (ra - ra_hi) % 360.0)
    dde = 0.0 if de_lo <= de <= de_hi else min(abs(de - de_lo), abs(de - de_hi))
    return math.hypot(dra * math.cos(math.radians(de)), dde) * 60.0


def pulsar_period(entry):
    """The period in seconds, from the period or else the frequency; None where neither is given."""
    period, frequency = entry.get("period"), entry.get("frequency")
    if isinstance(period, (int, float)) and period > 0:
        return float(period)
    if isinstance(frequency, (int, float)) and frequency > 0:
        return 1.0 / frequency
    return None


def pulsar_dispersion_measure(entry):
    dm = entry.get("dmeasure")
    return float(dm) if isinstance(dm, (int, float)) and dm > 0 else None


def build_pulsars(root_program, log):
    catalogue = read_pulsar_catalogue(os.path.join(root_program, STELLARIUM_PROGRAM))
    pulsars = catalogue["pulsars"]
    radio, gamma = [], []
    radio_names, gamma_names = [], []
    for name, entry in pulsars.items():
        m = NAME_PATTERN.match(name)
        if not m:
            log.note("pulsar name is not a J-name (rejected)", name)
            continue
        types = {t.strip() for t in (entry.get("notes") or "").split(",") if t.strip()}
        mr, md = RA_PATTERN.match(entry.get("RA", "")), DE_PATTERN.match(entry.get("DE", ""))
        if not mr or not md:
            log.note("pulsar position unreadable (rejected)", "%s %r %r" % (name, entry.get("RA"), entry.get("DE")))
            continue
        h, mi, s = int(mr.group(1)), int(mr.group(2)), float(mr.group(3))
        d, dm, ds = int(md.group(2)), int(md.group(3)), float(md.group(4))
        if h >= 24 or mi >= 60 or s >= 60 or d > 90 or dm >= 60 or ds >= 60:
            log.note("pulsar position field out of range (rejected)", name)
            continue
        ra = (h + mi / 60.0 + s / 3600.0) * 15.0
        de = d + dm / 60.0 + ds / 3600.0
        sign = md.group(1)
        if not sign:
            # An unsigned declination takes the sign of the J-name.
            sign = m.group(3)
            if sign == "-":
                log.note("pulsar declination without sign made negative by its J-name")
            else:
                log.note("pulsar declination without sign taken as positive by its J-name")
        if sign == "-":
            de = -de
        off = name_box_distance_arcmin(ra, de, m)
        if off > PSR_NAME_TOLERANCE_ARCMIN and name_box_distance_arcmin(ra, -de, m) <= PSR_NAME_TOLERANCE_ARCMIN:
            # The position matches the name but for the sign of the declination: the name's sign holds.
            log.note("pulsar declination sign contradicts its J-name (the name's sign taken)",
                     "%s at %s %s" % (name, entry["RA"], entry["DE"]))
            de, off = -de, name_box_distance_arcmin(ra, -de, m)
        if off > PSR_NAME_TOLERANCE_ARCMIN:
            log.note("pulsar position disagrees with its J-name (rejected)",
                     "%s at %s %s is %.0f' from its name" % (name, entry["RA"], entry["DE"], off))
            continue
        row = (name[4:], ra, de)
        named = (name[4:], (entry.get("name") or "").strip(), pulsar_period(entry), pulsar_dispersion_measure(entry))
        if not types & {"NRAD", "AXP", "XINS"}:
            radio.append(row)
            radio_names.append(named)
        if types & {"HE", "NRAD"} and not types & {"AXP", "XINS"}:
            gamma.append(row)
            gamma_names.append(named)
    seen, repeats = set(), 0
    for _n, ra, de in radio:
        key = (f32(ra), f32(de))
        repeats += key in seen
        seen.add(key)
    print("pulsars: %d entries in \"%s\"; %d radio pulsars (%d repeat an earlier position), %d gamma-ray pulsars"
          % (len(pulsars), catalogue["shortName"], len(radio), repeats, len(gamma)))
    for title, names in (("radio", radio_names), ("gamma-ray", gamma_names)):
        print("pulsar names (%s): %d rows, %d with a period, %d with a dispersion measure, %d with a common name"
              % (title, len(names), sum(n[2] is not None for n in names), sum(n[3] is not None for n in names),
                 sum(bool(n[1]) for n in names)))
    log.summary("pulsars")
    return catalogue, radio, gamma, radio_names, gamma_names


# ---------------------------------------------------------------- supernova remnants

class QtStream:
    """Reads the big-endian Qt data stream of the nebula catalogue."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def ints(self, n):
        v = struct.unpack_from(">%di" % n, self.data, self.pos)
        self.pos += 4 * n
        return v

    def doubles(self, n):
        v = struct.unpack_from(">%dd" % n, self.data, self.pos)
        self.pos += 8 * n
        return v

    def string(self):
        n = struct.unpack_from(">I", self.data, self.pos)[0]
        self.pos += 4
        if n == 0xFFFFFFFF:
            return ""
        s = self.data[self.pos:self.pos + n].decode("utf-16-be")
        self.pos += n
        return s

    def done(self):
        return self.pos >= len(self.data)


DESIGNATION = re.compile(r"^(\d{3}\.\d+)([+-]\d\d\.\d+)$")


def short_designation(snrg):
    """'000.0+00.0' as it is usually written: '0.0+0.0'."""
    m = DESIGNATION.match(snrg)
    strip = lambda digits: digits.lstrip("0") if not digits.lstrip("0").startswith(".") else "0" + digits.lstrip("0")
    return strip(m.group(1)) + m.group(2)[0] + strip(m.group(2)[1:])


# The catalogue prefixes of names.dat for the record's numbers and strings, in record order.
NUMBER_PREFIXES = ["NGC", "IC", "M", "C", "B", "SH2", "VDB", "RCW", "LDN", "LBN", "CR", "MEL", "PGC", "UGC"]
STRING_PREFIXES = ["PK", "PNG", "SNRG", "ACO", "HCG", "ESO", "VDBH"]
MORE_PREFIXES = ["DWB", "TR", "ST", "RU", "VDBHA"]


def catalogue_keys(ident, numbers, ced, arp_vv, strings, more):
    """Every (prefix, id) that names.dat may use for a record; a blank prefix is the record's own id."""
    keys = [("", str(ident))]
    keys += [(p, str(n)) for p, n in zip(NUMBER_PREFIXES, numbers) if n > 0]
    keys += [("CED", ced.strip())] if ced.strip() else []
    keys += [(p, str(n)) for p, n in zip(["ARP", "VV"], arp_vv) if n > 0]
    keys += [(p, t.strip()) for p, t in zip(STRING_PREFIXES, strings) if t.strip()]
    keys += [(p, str(n)) for p, n in zip(MORE_PREFIXES, more) if n > 0]
    return keys


def read_nebula_names(path):
    """(prefix, id) to its names in file order; the file's first name for an object is its common one."""
    names = {}
    pattern = re.compile(r'_\("([^"]*)"\)')
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            m = pattern.search(line, 20)
            if not m:
                continue
            names.setdefault((line[0:5].strip(), line[5:20].strip()), []).append(m.group(1))
    return names


NEBULA_TYPE_SNR = 18
# A record's other names are a remnant's names only when the record is of type SNR and lies this
# near its designation (IC 443, a remnant 45' across, lies 0.24 deg from it).
SNR_NAME_TOLERANCE_DEG = 0.5
# Records that carry an SNRG designation but whose names are those of another object, checked by
# hand: NGC 6334 (Sh2-8), the Cat's Paw Nebula, is an H II region.
NOT_REMNANT_NAMES = {("NGC", "6334"), ("SH2", "8")}


def common_remnant_name(snrg, candidates, gra, gde, nebula_names, log):
    """The first name names.dat gives the designation itself, else one of its records' other
    numbers, but only for a record of type SNR at its designation's place: the SNRG field is
    also set on some unrelated nebulae, whose names would mislabel the remnant."""
    if nebula_names.get(("SNRG", snrg)):
        return nebula_names[("SNRG", snrg)][0]
    for ident, _snrg, ra, de, keys, otype in candidates:
        for key in keys:
            if not nebula_names.get(key):
                continue
            if (otype == NEBULA_TYPE_SNR and key not in NOT_REMNANT_NAMES
                    and separation_deg(ra, de, gra, gde) <= SNR_NAME_TOLERANCE_DEG):
                return nebula_names[key][0]
            log.note("remnant name of a record that is no remnant at its designation's place (not taken)",
                     "G%s record %d type %d: %s %s \"%s\"" % (snrg, ident, otype, key[0], key[1], nebula_names[key][0]))
    return ""


def build_snrs(root_data, log):
    nebula_names = read_nebula_names(os.path.join(root_data, NEBULA_NAMES))
    with gzip.open(os.path.join(root_data, NEBULAE)) as f:
        stream = QtStream(f.read())
    version, edition = stream.string(), stream.string()
    records = 0
    by_designation = {}
    while not stream.done():
        (ident,) = stream.ints(1)
        ra, de, _bmag, _vmag = stream.doubles(4)
        (otype,) = stream.ints(1)
        stream.string()                      # morphological type
        stream.doubles(2)                    # axes
        stream.ints(1)                       # orientation
        stream.doubles(6)                    # redshift, parallax, distance and their errors
        numbers = stream.ints(14)            # NGC ... UGC numbers
        ced = stream.string()                # Ced
        arp_vv = stream.ints(2)              # Arp, VV
        strings = [stream.string() for _ in range(7)]   # PK, PNG, SNRG, ACO, HCG, ESO, VdBH
        more = stream.ints(5)                # DWB, Tr, St, Ru, VdB-Ha
        records += 1
        snrg = strings[2].strip()
        if not snrg:
            continue
        m = DESIGNATION.match(snrg)
        if not m:
            log.note("remnant designation unreadable (rejected)", "record %d: %r" % (ident, snrg))
            continue
        l, b = float(m.group(1)), float(m.group(2))
        if not (0.0 <= l < 360.0 and -90.0 <= b <= 90.0):
            log.note("remnant designation out of range (rejected)", snrg)
            continue
        # +00.0 and -00.0 name the same place: one key for both.
        key = (l, b + 0.0)
        keys = catalogue_keys(ident, numbers, ced, arp_vv, strings, more)
        by_designation.setdefault(key, []).append(
            (ident, snrg, math.degrees(ra) % 360.0, math.degrees(de), keys, otype))
    rows, names = [], []
    for (l, b) in sorted(by_designation):
        gra, gde = galactic_to_equatorial(l, b)
        candidates = sorted(by_designation[(l, b)],
                            key=lambda c: separation_deg(c[2], c[3], gra, gde))
        for extra in candidates[1:]:
            log.note("remnant repeats a designation (the record nearer the designation kept)",
                     "record %d %s" % (extra[0], extra[1]))
        ident, snrg, ra, de = candidates[0][:4]
        common = common_remnant_name(snrg, candidates, gra, gde, nebula_names, log)
        off = separation_deg(ra, de, gra, gde)
        if off > SNR_TOLERANCE_DEG:
            log.note("remnant position more than %g deg from its designation (designation taken)"
                     % SNR_TOLERANCE_DEG, "G%s record %d off by %.2f deg" % (snrg, ident, off))
            ra, de = gra, gde
        label = "G" + short_designation(snrg)
        rows.append((label, ra, de))
        names.append((label, common))
    print("remnants: %d records in the nebula catalogue (format %s, %s), %d rows, %d with a common name"
          % (records, version, edition, len(rows), sum(bool(n[1]) for n in names)))
    log.summary("remnants")
    return rows, names


# ---------------------------------------------------------------- output

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def literal(x):
    """The decimal with the fewest places that reads back as the same float."""
    v = f32(x)
    for decimals in range(0, 12):
        text = "%.*f" % (decimals, v)
        if f32(float(text)) == v:
            break
    if "." not in text:
        text += ".0"
    return text + "f"


GENERATED = "Generated by tools/catalogues/generate_catalogues.py: do not edit by hand."


def write_table(outdir, stem, array, count, what, source_lines, rows):
    guard_comment = ["// " + GENERATED] + ["// " + s for s in source_lines]
    header = "\n".join(guard_comment) + "\n" + (
        "#pragma once\n\n"
        "// %s\n"
        "// Column 0 right ascension, column 1 declination, degrees, J2000.\n"
        "extern const float %s[][2];\n"
        "// The number of rows of %s.\n"
        "extern const unsigned int %s;\n" % (what, array, array, count))
    body = ["\n".join(guard_comment), "", '#include "%s.h"' % stem, "",
            "const float %s[][2] = {" % array]
    for label, ra, de in rows:
        body.append("    {%s, %s}, // %s" % (literal(ra), literal(de), label))
    body.append("};")
    body.append("")
    body.append("const unsigned int %s = sizeof(%s) / sizeof(%s[0]);" % (count, array, array))
    body.append("")
    for name, text in (("%s.h" % stem, header), ("%s.cpp" % stem, "\n".join(body))):
        with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
            f.write(text)
    print("wrote %s.{h,cpp}: %d rows" % (stem, len(rows)))


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def optional_literal(x):
    """A float literal, 0 where the value is not known."""
    return literal(x) if x is not None else "0.0f"


def write_names(outdir, stem, header_body, source_lines, array, count, struct, rows, includes=()):
    """A generated table of named rows: a header declaring `array` and `count`, a source defining them."""
    guard_comment = ["// " + GENERATED] + ["// " + s for s in source_lines]
    header = "\n".join(guard_comment) + "\n#pragma once\n"
    if includes:
        header += "\n" + "".join('#include "%s"\n' % include for include in includes)
    header += "\n" + header_body + (
        "extern const %s %s[];\n"
        "// The number of rows of %s.\n"
        "extern const unsigned int %s;\n" % (struct, array, array, count))
    body = ["\n".join(guard_comment), "", '#include "%s.h"' % stem, "", "const %s %s[] = {" % (struct, array)]
    body += ["    {%s}," % row for row in rows]
    body += ["};", "", "const unsigned int %s = sizeof(%s) / sizeof(%s[0]);" % (count, array, array), ""]
    for name, text in (("%s.h" % stem, header), ("%s.cpp" % stem, "\n".join(body))):
        with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
            f.write(text)
    print("wrote %s.{h,cpp}: %d rows" % (stem, len(rows)))
    return [os.path.join(outdir, "%s.%s" % (stem, e)) for e in ("h", "cpp")]


def format_sources(paths):
    """Formats the written files with the tree's clang-format, as the committed tables are."""
    tool = os.environ.get("CLANG_FORMAT", "clang-format")
    style = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".clang-format")
    if shutil.which(tool) is None:
        print("warning: %s not found: the tables are written unformatted (scripts/bootstrap.sh installs it)" % tool)
        return
    subprocess.run([tool, "-i", "--style=file:" + os.path.abspath(style)] + list(paths), check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", default=os.path.join(here, "..", "..", "src", "caelora", "catalogues"),
                        help="folder of the generated sources (default: src/caelora/catalogues)")
    parser.add_argument("--packages", help="folder holding (or receiving) the .deb files; kept afterwards")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    cache = args.packages or tempfile.mkdtemp(prefix="orv-catalogues-")
    os.makedirs(cache, exist_ok=True)
    try:
        roots = fetch_packages(cache)
        log = Log()
        v = PACKAGES
        lic = {p: package_licence(r, p) for p, r in roots.items()}
        culture = sky_culture_licence(roots["stellarium-data"])
        figures, stars, figure_stars, resolved = build_stars(roots["stellarium-data"], roots["kstars-data"],
                                                             roots["xplanet"], log)
        constellations = build_constellation_names(roots["stellarium-data"], figures, resolved)
        star_names = build_star_names(roots["stellarium-data"], figure_stars, resolved)
        catalogue, radio, gamma, radio_names, gamma_names = build_pulsars(roots["stellarium"], log)
        snrs, snr_names = build_snrs(roots["stellarium-data"], log)
        for name, rows in (("star_info", stars), ("pulsar_info", radio), ("gamma_info", gamma), ("SNR_info", snrs)):
            check_range(rows, name)
            if not rows:
                fail("%s has no rows" % name)

        outdir = os.path.abspath(args.output)
        segs = len(stars) // 2
        write_table(outdir, "starlist", "star_info", "Nstars",
                    "Constellation lines: rows 2k and 2k+1 are the two ends of line k (%d lines of %d figures)."
                    % (segs, len(figures)),
                    ["Source: the western constellation figures (constellationship.fab) of Debian stellarium-data %s,"
                     % v["stellarium-data"],
                     "  %s (the sky culture itself: %s);" % (lic["stellarium-data"], culture),
                     "  star positions from stars.dat of Debian kstars-data %s (%s, from the public-domain Hipparcos"
                     % (v["kstars-data"], lic["kstars-data"]),
                     "  and Tycho catalogues), found through cross-id.dat (HIP -> HD) and the KStars binary",
                     "  star files, else the Bright Star Catalogue 5th ed. of Debian xplanet %s (%s)."
                     % (v["xplanet"], lic["xplanet"])],
                    stars)
        psr_source = ["Source: \"%s\", embedded in Debian stellarium %s," % (catalogue["shortName"], v["stellarium"]),
                      "  %s; the data are the ATNF Pulsar Catalogue's. Positions checked against the J-names."
                      % lic["stellarium"]]
        write_table(outdir, "pulsar_list", "pulsar_info", "Npulsars",
                    "Radio pulsars: catalogue entries without the types NRAD, AXP and XINS.",
                    psr_source, radio)
        write_table(outdir, "gamma_list", "gamma_info", "Ngammas",
                    "Gamma-ray pulsars: entries of type HE or NRAD, without AXP and XINS.",
                    psr_source, gamma)
        write_table(outdir, "snr_list", "SNR_info", "NSNRs",
                    "Galactic supernova remnants: one row per Green designation, in Galactic longitude order.",
                    ["Source: the SNRG designations and positions of the nebula catalogue (catalog.dat) of",
                     "  Debian stellarium-data %s, %s; a position more than %g deg from its designation"
                     % (v["stellarium-data"], lic["stellarium-data"], SNR_TOLERANCE_DEG),
                     "  is replaced by the designation's Galactic coordinates converted to J2000."],
                    snrs)
        written = [os.path.join(outdir, "%s.%s" % (stem, e))
                   for stem in ("starlist", "pulsar_list", "gamma_list", "snr_list") for e in ("h", "cpp")]

        culture_source = ["Source: the western sky culture of Debian stellarium-data %s, %s (the sky culture itself:"
                          % (v["stellarium-data"], lic["stellarium-data"]), "  %s): %%s." % culture]
        written += write_names(
            outdir, "constellation_names",
            "// The western constellations in the order of their figures in star_info: the English name and\n"
            "// the label point, the normalised mean of the unit vectors of the figure's distinct stars\n"
            "// (Serpens: of its head, the larger of its two pieces either side of Ophiuchus).\n"
            "struct ConstellationName {\n"
            "    const char* abbreviation; // \"Ori\"\n"
            "    const char* name;         // \"Orion\"\n"
            "    // Right ascension and declination of the label point, degrees, J2000.\n"
            "    float label[2];\n"
            "    // The figure's rows in star_info: from firstRow, two per line.\n"
            "    unsigned int firstRow;\n"
            "    unsigned int rows;\n"
            "};\n",
            [culture_source[0], culture_source[1] % "constellation_names.eng.fab (the names), constellationship.fab"
             " (the figures)"],
            "constellation_names", "Nconstellations", "ConstellationName",
            ["%s, %s, {%s, %s}, %d, %d" % (c_string(a), c_string(n), literal(ra), literal(de), first, count)
             for a, n, ra, de, first, count in constellations])
        written += write_names(
            outdir, "star_names",
            "// The figure stars that have a name, in the order of their first row in star_info; each\n"
            "// named by its first name in star_names.fab.\n"
            "struct StarName {\n"
            "    const char* name;\n"
            "    unsigned int hip;           // its Hipparcos number\n"
            "    unsigned int row;           // its first row in star_info, which holds its position\n"
            "    unsigned int constellation; // the row of constellation_names whose figure uses it first\n"
            "    float magnitude;      // visual magnitude\n"
            "};\n",
            [culture_source[0], culture_source[1] % "star_names.fab (names by Hipparcos number); magnitudes of the"
             " positions' sources (see starlist.h)"],
            "star_names", "NstarNames", "StarName",
            ["%s, %d, %d, %d, %s" % (c_string(n), hip, row, figure, literal(mag))
             for n, hip, row, figure, mag in star_names])
        pulsar_rows = lambda names: ["%s, %s, %s, %s" % (c_string(n), c_string(c), optional_literal(p),
                                                        optional_literal(dm)) for n, c, p, dm in names]
        written += write_names(
            outdir, "pulsar_names",
            "// A pulsar's name and what the catalogue holds of its pulses.\n"
            "struct PulsarName {\n"
            "    const char* name;       // the J2000 name without \"PSR \", e.g. \"J0534+2200\"\n"
            "    const char* commonName; // e.g. \"Crab Pulsar\"; \"\" where the catalogue has none\n"
            "    float period;           // seconds; 0 where the catalogue has none\n"
            "    float dispersionMeasure; // pc cm^-3; 0 where the catalogue has none\n"
            "};\n\n"
            "// Row k names the radio pulsar of pulsar_info row k.\n",
            psr_source, "pulsar_names", "NpulsarNames", "PulsarName", pulsar_rows(radio_names))
        written += write_names(
            outdir, "gamma_names", "// Row k names the gamma-ray pulsar of gamma_info row k.\n",
            psr_source, "gamma_names", "NgammaNames", "PulsarName", pulsar_rows(gamma_names),
            includes=("pulsar_names.h",))
        written += write_names(
            outdir, "snr_names",
            "// A supernova remnant's Green designation (Galactic longitude and latitude) and common name.\n"
            "struct RemnantName {\n"
            "    const char* designation; // e.g. \"G184.6-5.8\"\n"
            "    const char* commonName;  // e.g. \"Crab Nebula\"; \"\" where the catalogue has none\n"
            "};\n\n"
            "// Row k names the remnant of SNR_info row k.\n",
            ["Source: the SNRG designations of the nebula catalogue (catalog.dat) of Debian stellarium-data %s,"
             % v["stellarium-data"],
             "  %s; the common names from its names.dat, by any catalogue number of the record." % lic["stellarium-data"]],
            "snr_names", "NSNRNames", "RemnantName",
            ["%s, %s" % (c_string(d), c_string(c)) for d, c in snr_names])
        format_sources(written)
        text_bytes = sum(len(t.encode("utf-8")) + 1 for t in
                         [r[0] for r in constellations] + [r[1] for r in constellations] + [r[0] for r in star_names]
                         + [n for r in radio_names + gamma_names for n in r[:2]] + [n for r in snr_names for n in r])
        print("names: %d bytes of text in all" % text_bytes)
    finally:
        if not args.packages and not args.keep:
            shutil.rmtree(cache, ignore_errors=True)
        elif not args.packages:
            print("kept " + cache)


if __name__ == "__main__":
    main()
