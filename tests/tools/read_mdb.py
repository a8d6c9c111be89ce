#!/usr/bin/env python3
"""Independent reader of model data files (".MDB"), for testing the writer.

Walks the records of a file and checks its structure: record framing, the
header, the master records, each submodel's directory, the lists in ascending
order with headers whose kind and size fit their items, the counts that tie
lists together, the markers and the trailing sections. Prints a summary, one
line per list, with the first items of each list.

    read_mdb.py FILE                 check FILE and print its summary
    read_mdb.py --writer MDBWRITE --fixtures DIR
                                     write every DIR/*.txt with MDBWRITE and
                                     check it against its expectations:
        #expect LINE          LINE must be a line of the summary
        #expect-error TEXT    reading must fail with a message holding TEXT
        #writer-args ARGS     extra arguments for MDBWRITE
        #expect-flags W=V ... FLAGS words that --flags must print

Uses only the standard library.
"""

import math
import os
import shlex
import struct
import subprocess
import sys
import tempfile

INT, REAL, CHAR, SKIP = "int", "real", "char", "skip"


def list_type(number, submodel):
    """Item type and item length of a list number as the loader reads it."""
    chars = {12: 24, 13: 1, 18: 1, 19: 1, 20: 1, 21: 1, 26: 1, 27: 1, 28: 1,
             45: 18, 47: 18, 49: 18, 51: 133, 52: 18, 53: 18, 54: 18, 61: 133,
             64: 18, 107: 18, 216: 24, 217: 24, 218: 1, 223: 1, 228: 1,
             232: 4, 239: 4}
    ints = {1, 30, 31, 32, 34, 46, 50, 55, 56, 57, 58, 59, 65, 66, 69, 70,
            71, 108, 201, 219, 224}
    reals = set(range(2, 12)) | {14, 15, 16, 17, 22, 23, 24, 48, 60, 68,
                                 72, 73, 74, 96, 97, 98, 220, 222, 225, 227,
                                 231} | set(range(202, 216)) | set(range(233, 239))
    if number == 35:
        return (INT, 1) if submodel == 1 else (SKIP, 0)
    if number in chars:
        return CHAR, chars[number]
    if number in ints:
        return INT, 1
    if number in reals:
        return REAL, 1
    return SKIP, 0


class MdbError(Exception):
    pass


def read_records(data):
    records = []
    pos = 0
    while pos < len(data):
        if pos + 4 > len(data):
            raise MdbError("record %d: truncated length word" % (len(records) + 1))
        (n,) = struct.unpack_from("<I", data, pos)
        if pos + 8 + n > len(data):
            raise MdbError("record %d: truncated (needs %d bytes)" % (len(records) + 1, n))
        (m,) = struct.unpack_from("<I", data, pos + 4 + n)
        if m != n:
            raise MdbError("record %d: framing counts %d and %d differ" % (len(records) + 1, n, m))
        records.append(data[pos + 4:pos + 4 + n])
        pos += 8 + n
    return records


def ints_of(rec, what):
    if len(rec) % 4:
        raise MdbError("%s: %d bytes is not a whole number of integers" % (what, len(rec)))
    return list(struct.unpack("<%di" % (len(rec) // 4), rec))


def real_text(x):
    (lo, _hi) = struct.unpack("<ii", struct.pack("<d", x))
    if lo == 2147483647:
        return "U"
    return repr(x)


def text_of(b):
    return b.decode("latin-1")


class Reader:
    def __init__(self, data):
        self.records = read_records(data)
        self.pos = 0
        self.out = []

    def next(self, what):
        if self.pos >= len(self.records):
            raise MdbError("end of file while reading %s" % what)
        rec = self.records[self.pos]
        self.pos += 1
        return rec

    def read(self):
        head = self.next("the header")
        if len(head) != 24 + 20 + 17 + 8 + 4:
            raise MdbError("header: %d bytes, expected 73" % len(head))
        name = text_of(head[:24])
        hints = struct.unpack_from("<5i", head, 24)
        date = text_of(head[44:61])
        time = text_of(head[61:69])
        (version,) = struct.unpack_from("<i", head, 69)
        nsub = hints[1]
        self.out.append("model %s version %d submodels %d" % (name.rstrip(), version, nsub))
        self.out.append("date %s time %s" % (date, time))
        if version != 11:
            raise MdbError("version %d, expected 11" % version)
        if nsub < 1:
            raise MdbError("submodel count %d" % nsub)
        master = ints_of(self.next("the master directory"), "master directory")
        if len(master) != 3 * nsub:
            raise MdbError("master directory: %d integers, expected %d" % (len(master), 3 * nsub))
        names_rec = self.next("the submodel names")
        if len(names_rec) != 24 * nsub:
            raise MdbError("submodel names: %d bytes, expected %d" % (len(names_rec), 24 * nsub))
        levels = [master[3 * i] for i in range(nsub)]
        sizes = [master[3 * i + 1] for i in range(nsub)]
        check_tree(levels, sizes)
        for i in range(nsub):
            nm = text_of(names_rec[24 * i:24 * i + 24]).rstrip()
            self.out.append("submodel %d %s level %d subtree %d" % (i + 1, nm, levels[i], sizes[i]))
        self.next("the first skipped record")
        self.next("the second skipped record")
        for i in range(1, nsub + 1):
            self.section(i, i == nsub)
        if self.pos != len(self.records):
            raise MdbError("%d records after the last submodel" % (len(self.records) - self.pos))
        return self.out

    def header(self, what):
        rec = self.next(what)
        if len(rec) < 16:
            raise MdbError("%s: header of %d bytes" % (what, len(rec)))
        return struct.unpack_from("<4i", rec)

    def section(self, i, last):
        number, kind, size, _ = self.header("s%d directory header" % i)
        if number != i or kind != 0:
            raise MdbError("s%d: directory header (%d, %d), expected (%d, 0)" % (i, number, kind, i))
        d = ints_of(self.next("s%d directory" % i), "s%d directory" % i)
        if size != len(d) or len(d) > 580 or len(d) % 2:
            raise MdbError("s%d: directory of %d integers, size word %d" % (i, len(d), size))
        present = {k + 1: (d[2 * k], d[2 * k + 1]) for k in range(len(d) // 2) if d[2 * k + 1] != 0}
        lists = {}
        for k in sorted(present):
            start = self.pos + 1
            lists[k] = self.list(i, k)
            if present[k] != (start, self.pos + 1 - start):
                raise MdbError("s%d list %d: directory (%d, %d), found at record %d taking %d"
                               % (i, k, present[k][0], present[k][1], start, self.pos + 1 - start))
        marker = ints_of(self.next("s%d marker" % i), "marker")
        if marker[:4] != [-1, 0, 0, 0]:
            raise MdbError("s%d: no marker record after the lists (found %s)" % (i, marker[:4]))
        check_counts(i, lists)
        if not last:
            table = lists[66][1][76:]
            count = 0
            for col in range(43):
                c = table[3 * col + 2]
                if c:
                    count += 2 * ((c + 24) // 25) + 1
            for _ in range(count):
                self.next("s%d trailing section" % i)
            marker = ints_of(self.next("s%d trailing marker" % i), "marker")
            if marker[:4] != [-1, 0, 0, 0]:
                raise MdbError("s%d: no marker record after the trailing section" % i)
            self.out.append("s%d trailing %d" % (i, count))

    def list(self, i, k):
        typ, length = list_type(k, i)
        what = "s%d list %d" % (i, k)
        number, kind, size, _ = self.header(what + " header")
        if number != k:
            raise MdbError("%s: header carries list number %d" % (what, number))
        if typ == SKIP:
            self.next(what + " data")
            self.out.append("%s skipped" % what)
            return (SKIP, [])
        if typ == CHAR and kind > 0:
            raise MdbError("%s: character list of kind %d" % (what, kind))
        if typ != CHAR and kind < 0:
            raise MdbError("%s: negative kind %d" % (what, kind))
        items = []
        if kind == 7:
            counts = ints_of(self.next(what + " block count"), "block count")
            if not counts:
                raise MdbError("%s: empty block count record" % what)
            blocks = counts[0]
            for b in range(1, blocks + 1):
                bn, bk, bs, _ = self.header("%s block %d header" % (what, b))
                if bn != b or bk < 0 or bk == 7:
                    raise MdbError("%s: block header (%d, %d)" % (what, bn, bk))
                items += self.data(typ, length, bs, "%s block %d" % (what, b))
            self.out.append("%s %s %d blocks %d%s" % (what, typ, len(items), blocks, show(typ, items)))
        else:
            items = self.data(typ, length, size, what)
            self.out.append("%s %s %d%s" % (what, typ, len(items), show(typ, items)))
        if k == 66 and len(items) == 205:
            cols = ["%d:%d" % (c + 1, items[76 + 3 * c + 2]) for c in range(43) if items[76 + 3 * c + 2]]
            self.out.append("s%d id card: thermal-fluid %d %d %d trailing %s"
                            % (i, items[69], items[70], items[71], " ".join(cols) or "none"))
        return (typ, items)

    def data(self, typ, length, size, what):
        rec = self.next(what + " data")
        if size <= 0:
            return []
        if typ == INT:
            need = 4 * size
        elif typ == REAL:
            need = 8 * (size // 2)
        else:
            need = length * ((size + length - 1) // length)
        if len(rec) < need:
            raise MdbError("%s: data record of %d bytes, needs %d" % (what, len(rec), need))
        if typ == INT:
            return list(struct.unpack_from("<%di" % size, rec))
        if typ == REAL:
            return list(struct.unpack_from("<%dd" % (size // 2), rec))
        return [text_of(rec[p:p + length]) for p in range(0, need, length)]


def show(typ, items):
    if not items:
        return ""
    if typ == REAL:
        parts = [real_text(x) for x in items[:8]]
    elif typ == CHAR:
        parts = ['"%s"' % x.rstrip(" ").replace("\0", "|") for x in items[:8]]
    else:
        parts = [str(x) for x in (items if len(items) <= 80 else items[:12])]
    return ": " + " ".join(parts) + (" ..." if len(items) > len(parts) else "")


def check_tree(levels, sizes):
    """Levels and subtree sizes of a depth-first numbering."""
    if levels[0] != 0 or sizes[0] != len(levels):
        raise MdbError("master directory: main model level %d subtree %d" % (levels[0], sizes[0]))
    for i in range(len(levels)):
        end = i + sizes[i]
        if end > len(levels) or any(levels[j] <= levels[i] for j in range(i + 1, end)):
            raise MdbError("master directory: subtree of submodel %d" % (i + 1))
        if end < len(levels) and levels[end] > levels[i]:
            raise MdbError("master directory: subtree of submodel %d too small" % (i + 1))


def check_counts(i, lists):
    def n(k):
        return len(lists[k][1]) if k in lists else 0

    def need(cond, msg):
        if not cond:
            raise MdbError("s%d: %s" % (i, msg))

    need(66 in lists, "list 66 missing")
    need(n(66) == 205, "list 66 has %d items" % n(66))
    need(68 in lists, "list 68 missing")
    need(n(68) <= 76, "list 68 has %d values" % n(68))
    if i == 1:
        need(35 in lists, "list 35 missing in the main model")
        need(n(35) >= 4 and lists[35][1][0] == n(35), "list 35's first integer is not its length")
    nodes = n(1)
    for k in list(range(2, 14)) + [72, 73, 74, 96, 97, 98]:
        need(n(k) == nodes and (k in lists) == (1 in lists), "list %d: %d items for %d nodes" % (k, n(k), nodes))
    for v, s in ((14, 18), (15, 19), (16, 20), (17, 21), (22, 26), (23, 27), (24, 28)):
        need(n(v) == n(s), "lists %d and %d differ in length" % (v, s))
    for v, p in ((22, 30), (23, 31), (24, 32)):
        need(n(p) == 4 * n(v), "list %d holds %d integers for %d conductors" % (p, n(p), n(v)))
    need(n(34) == 2 * n(17), "list 34 holds %d integers for %d GV conductors" % (n(34), n(17)))
    for v, p in ((14, 69), (16, 71)):
        need(n(p) == 2 * n(v), "list %d holds %d integers for %d conductors" % (p, n(p), n(v)))
    extra = nodes * (nodes - 1) // 2 if n(17) else 0
    need(n(70) == 2 * (n(15) - extra) or n(70) == 2 * (n(15) + extra) or n(70) == 2 * n(15),
         "list 70 holds %d integers for %d GR conductors" % (n(70), n(15)))
    for a, b in ((45, 46), (47, 48), (49, 50), (52, 56), (53, 57), (54, 58), (64, 65), (107, 108)):
        need(n(a) == n(b), "lists %d and %d differ in length" % (a, b))
    need((n(49) > 0) == (n(51) > 0), "list 51 and the character constants disagree")
    if n(52) + n(53) + n(54) + n(64):
        need(55 in lists, "array names without descriptors")
    if n(64):
        need(all(n(k) for k in (55, 59, 60, 61)), "tables without integer, real and character data")
    for p, v in ((69, 14), (71, 16)):
        pairs = lists[p][1] if p in lists else []
        firsts = pairs[0::2]
        need(firsts == sorted(firsts), "list %d not in ascending order of first node" % p)
    for p in (69, 70):
        pairs = lists[p][1] if p in lists else []
        own = len(pairs) // 2 - (extra if p == 70 else 0)
        need(all(pairs[2 * c] < pairs[2 * c + 1] for c in range(own)), "list %d: first node not the smaller" % p)
    fl = n(201)
    for k in list(range(202, 219)) + list(range(231, 240)):
        need(n(k) == fl, "list %d: %d items for %d fluid nodes" % (k, n(k), fl))
    links = n(219) // 2
    for k in (220, 222, 223):
        need(k not in lists or n(k) == links, "list %d: %d items for %d links" % (k, n(k), links))
    need(n(224) % 4 == 0, "list 224 not in quadruples")


def read_file(path):
    with open(path, "rb") as f:
        return Reader(f.read()).read()


def run_fixtures(writer, folder):
    failures = 0
    names = sorted(x for x in os.listdir(folder) if x.endswith(".txt"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            src = os.path.join(folder, name)
            expect, errors, args, flags = [], [], [], {}
            with open(src) as f:
                for line in f:
                    line = line.rstrip("\n")
                    if line.startswith("#expect-error "):
                        errors.append(line[len("#expect-error "):])
                    elif line.startswith("#expect-flags "):
                        for kv in line.split()[1:]:
                            k, v = kv.split("=")
                            flags[int(k)] = int(v)
                    elif line.startswith("#expect "):
                        expect.append(line[len("#expect "):])
                    elif line.startswith("#writer-args "):
                        args += shlex.split(line[len("#writer-args "):])
            out = os.path.join(tmp, name[:-4] + ".MDB")
            cmd = [writer] + args + (["--flags"] if flags else []) + [src, out]
            res = subprocess.run(cmd, capture_output=True, text=True)
            problems = []
            if res.returncode != 0:
                problems.append("writer failed: " + res.stderr.strip())
            else:
                if flags:
                    words = [int(x) for x in res.stdout.split()]
                    for k, v in sorted(flags.items()):
                        if len(words) != 41 or words[k - 1] != v:
                            problems.append("FLAGS word %d: %s, expected %d"
                                            % (k, words[k - 1] if len(words) == 41 else "?", v))
                try:
                    summary = read_file(out)
                    if errors:
                        problems.append("read without error, expected: " + "; ".join(errors))
                    for e in expect:
                        if e not in summary:
                            problems.append("missing line: " + e)
                except MdbError as e:
                    if not errors:
                        problems.append("read error: %s" % e)
                    elif not all(x in str(e) for x in errors):
                        problems.append("read error '%s', expected '%s'" % (e, "; ".join(errors)))
            status = "ok" if not problems else "FAILED"
            print("%-40s %s" % (name, status))
            for p in problems:
                print("    " + p)
            failures += bool(problems)
    print("%d passed, %d failed" % (len(names) - failures, failures))
    return 1 if failures or not names else 0


def main(argv):
    if len(argv) == 5 and argv[1] == "--writer" and argv[3] == "--fixtures":
        return run_fixtures(argv[2], argv[4])
    if len(argv) == 2:
        try:
            for line in read_file(argv[1]):
                print(line)
        except MdbError as e:
            print("error: %s" % e)
            return 1
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
