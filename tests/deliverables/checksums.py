#!/usr/bin/python3
"""Checksums of what a deliverable's run left in its run directory, so that
a change meant to leave results alone (a faster loop, a new layout) can be
shown to leave them bit for bit:

- every TMD dataset: its path, type, shape, attributes and values, read
  with h5py (the file's own bytes hold HDF5 time stamps, and chunking and
  compression are storage properties, so neither enters);
- every TMD group's attributes; the run's date and time ("Date" and
  "Time") are masked;
- the listing (listing.txt) with the date and time of its page headers
  masked;
- the progress file's step lines with their time of day masked.

    checksums.py print DIR NAME        one "NAME ITEM CHECKSUM" line per item
    checksums.py check DIR NAME FILE   the items against FILE's NAME lines

FILE holds lines as `print` writes them ("#" lines are comments);
scripts/record_checksums.sh writes it. `check` prints each item that
differs, is missing or is new, and exits with 1 when any does.
"""
import hashlib
import os
import re
import sys

import h5py
import numpy

# Attributes that hold the wall-clock date or time of the run.
CLOCK_ATTRIBUTES = ("Date", "Time")
# A page header: a blank, the 17-character date, two blanks, the time.
PAGE_HEADER = re.compile(r"^ \d\d [A-Z][a-z]+ +\d{4} +\d\d:\d\d:\d\d")
# A progress line: the time of day, then the routine that wrote it.
PROGRESS_LINE = re.compile(r"^\d\d:\d\d:\d\d,")


def digest(parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else str(p).encode("utf-8"))
        h.update(b"\0")
    return h.hexdigest()[:32]


def attribute_parts(obj):
    parts = []
    for name in sorted(obj.attrs.keys()):
        value = numpy.asarray(obj.attrs[name])
        data = b"<masked>" if name in CLOCK_ATTRIBUTES else value.tobytes()
        parts += ["attr", name, value.dtype.str, repr(value.dtype.descr), value.shape, data]
    return parts


def tmd_items(path):
    items = []
    with h5py.File(path, "r") as f:
        items.append(("tmd:/", digest(attribute_parts(f))))

        def visit(name, obj):
            if isinstance(obj, h5py.Dataset):
                values = obj[()]
                values = numpy.ascontiguousarray(values)
                parts = ["dataset", obj.dtype.str, repr(obj.dtype.descr), obj.shape, obj.maxshape]
                # Variable-length elements are objects whose bytes are pointers:
                # those are hashed by their values.
                payload = repr(values.tolist()).encode() if values.dtype.hasobject else values.tobytes()
                items.append(("tmd:/" + name, digest(parts + attribute_parts(obj) + [payload])))
            else:
                items.append(("tmd:/" + name, digest(["group"] + attribute_parts(obj))))

        f.visititems(visit)
    return items


def listing_item(path):
    lines = []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.decode("latin-1")
            m = PAGE_HEADER.match(line)
            if m:
                line = " " + "#" * (m.end() - 1) + line[m.end():]
            lines.append(line)
    return ("listing", digest(lines))


def progress_item(path):
    steps = []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.decode("latin-1").rstrip("\r")
            if PROGRESS_LINE.match(line) and ",END-" not in line:
                steps.append("########" + line[8:])
    return ("progress", digest(steps))


def items_of(directory, name):
    stem = name.upper()
    items = tmd_items(os.path.join(directory, stem + ".TMD"))
    items.append(listing_item(os.path.join(directory, "listing.txt")))
    items.append(progress_item(os.path.join(directory, stem + ".MON")))
    return items


def recorded(path, name):
    want = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == name:
                want[fields[1]] = fields[2]
    return want


def main(argv):
    mode, directory, name = argv[1], argv[2], argv[3].lower()
    got = items_of(directory, name)
    if mode == "print":
        for item, value in got:
            print("%s %s %s" % (name, item, value))
        return 0
    want = recorded(argv[4], name)
    if not want:
        print("FAILED: no checksums of %s in %s" % (name, argv[4]))
        return 1
    failed = False
    have = dict(got)
    for item, value in got:
        if item not in want:
            print("FAILED %s: new item %s" % (name, item))
            failed = True
        elif want[item] != value:
            print("FAILED %s: %s differs (recorded %s, now %s)" % (name, item, want[item], value))
            failed = True
    for item in want:
        if item not in have:
            print("FAILED %s: %s missing" % (name, item))
            failed = True
    if not failed:
        print("ok checksums: %d items of %s as recorded" % (len(got), name))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
