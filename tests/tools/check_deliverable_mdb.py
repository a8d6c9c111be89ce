#!/usr/bin/env python3
"""Independent check of the deliverables' model data files.

    check_deliverable_mdb.py DIR [--sources ROOT] [NAME...]

Reads DIR/ASHVEL.MDB, BRIMOT.MDB, CORDANE.MDB and DULMAR.MDB (or the NAMEs
given) record by record and checks what the generated routines rely on: the
counts of the main programs' FLAGS, the user numbers, the array layout and the
orbit tables, the user constants, the loads and start temperatures, the
control constants and the conductor pair lists. With --sources it also reads
the committed position and load tables under ROOT/models/<name>/ and checks
the file's arrays and loads against them.

Uses only the standard library.
"""

import math
import os
import re
import struct
import sys

UNDEFINED_INT = 2147483647
UNDEFINED_BYTES = struct.pack("<ii", UNDEFINED_INT, UNDEFINED_INT)
TIMEND = 5402.08447265625
PERIOD = 5402.084449

# FLAGS words of each main program, and what the routines bind per model.
INITIAL_BOXES = list(range(809, 819))
MODELS = {
    "ASHVEL": dict(nodes=999, gl=2429, gr=87599, ainf=32384, arrays=2944, arrr=85463, cseq=366128,
                   dystor=1104014, loaded=980, cold=931, prgfbk=100, intrp1=[994, 991, 996],
                   initial_qint=INITIAL_BOXES + [993, 992, 995, 997]),
    "BRIMOT": dict(nodes=997, gl=2421, gr=97330, ainf=32318, arrays=2938, arrr=85289, cseq=405008,
                   dystor=1113709, loaded=978, cold=929, prgfbk=100, intrp1=[992, 989, 994],
                   initial_qint=INITIAL_BOXES + [990, 993, 995]),
    "CORDANE": dict(nodes=998, gl=2429, gr=83817, ainf=32351, arrays=2941, arrr=85376, cseq=350994,
                    dystor=1100218, loaded=979, cold=930, prgfbk=100, intrp1=[993, 990, 995],
                    initial_qint=INITIAL_BOXES + [992, 991, 994, 996]),
    "DULMAR": dict(nodes=997, gl=2421, gr=90503, ainf=32285, arrays=2935, arrr=85115, cseq=377700,
                   dystor=1106882, loaded=978, cold=929, prgfbk=5, intrp1=[],
                   initial_qint=INITIAL_BOXES + [992, 989, 990, 993, 994, 995]),
}

# The 92 control-constant names: list 68 holds the first 76 in this order.
CONTROL_NAMES = (
    "NODES NODESM LOOPCT MODEL NCSGMN NLOOP NRLXCC LENGTH FLLPCT NRLXMC SUMFLL SUMTHL THLPCT NFRLXC "
    "NLOOPH NLOOPT WIDTH FSTEPS FNCSGM PYRO MSHORT TRACE MLEVEL METHOD NDTROC PRGFBK STEPCT "
    "CSGMIN DAMPT DTIMEI DTIMEU DTMAX DTMIN DTPMAX ENBALA ENBALR INBALA INBALR OUTINT RELXCA RELXCC "
    "STEFAN TIMEM TIMEN TIMEND TIMEO TABS PABS DAMPM GRAVZ PPOWER RELXMA RELXMB RELXMC DTCOUR RLCOUR "
    "FRLXCA FRLXCC MINFLO DTIMIF DTIMUT FCSGMN TIMENT TIMEOT DTIST DTPIST DTINP DTPINP GRAVX GRAVY "
    "MINDP ARITH DTROCA DTROCC ENBNDM INBNDM "
    "OPBLOK FORMAT LINTYP MODULE TFORM THEAD PARNAM HEADER TFORMF SOLTYP RESULT MFFB TIMELA OUTIME "
    "SOLVER QTRSOL").split()

# List 68 values the models must carry.
REQUIRED_CONSTANTS = {
    "WIDTH": 132, "LENGTH": 60, "STEFAN": 5.670374419e-8, "TABS": 273.15, "DAMPT": 1.0, "ARITH": 0.5,
    "METHOD": 0, "MLEVEL": 0, "MSHORT": 0, "TRACE": 0, "INBALA": 1.0, "INBALR": 0.001,
    "TIMEN": 0, "TIMEM": 0, "TIMEO": 0, "LOOPCT": 0, "STEPCT": 0, "SUMFLL": 0, "SUMTHL": 0,
    "NCSGMN": 0, "NRLXCC": 0, "NDTROC": 0,
}
UNDEFINED_CONSTANTS = ("DTMIN", "DTMAX", "DTPMAX", "DTROCA")

# Item kind of each list the loader reads: (type, item length).
CHAR_LISTS = {12: 24, 13: 1, 18: 1, 19: 1, 20: 1, 21: 1, 26: 1, 27: 1, 28: 1, 45: 18, 47: 18, 49: 18, 51: 133,
              52: 18, 53: 18, 54: 18, 61: 133, 64: 18, 107: 18, 216: 24, 217: 24, 218: 1, 223: 1, 228: 1,
              232: 4, 239: 4}
REAL_LISTS = set(range(2, 12)) | {14, 15, 16, 17, 22, 23, 24, 48, 60, 68, 72, 73, 74, 96, 97, 98, 220, 222,
                                  225, 227, 231} | set(range(202, 216)) | set(range(233, 239))
INT_LISTS = {1, 30, 31, 32, 34, 35, 46, 50, 55, 56, 57, 58, 59, 65, 66, 69, 70, 71, 108, 201, 219, 224}


class Failure(Exception):
    pass


class Records:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.count = 0

    def next(self):
        if self.pos + 4 > len(self.data):
            raise Failure("file ends before record %d" % (self.count + 1))
        (n,) = struct.unpack_from("<i", self.data, self.pos)
        end = self.pos + 4 + n
        if n < 0 or end + 4 > len(self.data) or struct.unpack_from("<i", self.data, end)[0] != n:
            raise Failure("record %d is not framed" % (self.count + 1))
        rec = self.data[self.pos + 4:end]
        self.pos = end + 4
        self.count += 1
        return rec


def ints(rec):
    return list(struct.unpack("<%di" % (len(rec) // 4), rec[:len(rec) // 4 * 4]))


def reals(rec, n):
    return list(struct.unpack("<%dd" % n, rec[:8 * n]))


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Model:
    """One submodel's lists, read as the loader reads them."""

    def __init__(self, path):
        r = Records(open(path, "rb").read())
        head = r.next()
        self.name = head[0:24].decode("latin-1")
        hints = struct.unpack_from("<5i", head, 24)
        self.date = head[44:61].decode("latin-1")
        self.time = head[61:69].decode("latin-1")
        (self.version,) = struct.unpack_from("<i", head, 69)
        self.submodels = hints[1]
        directory = ints(r.next())
        self.submodel_names = r.next()
        r.next()
        r.next()
        if self.submodels != 1 or directory[:2] != [0, 1]:
            raise Failure("not a single-submodel model: %d submodels, directory %s" % (self.submodels, directory[:3]))
        hdr = ints(r.next())
        if hdr[0] != 1:
            raise Failure("submodel directory has list number %d" % hdr[0])
        pairs = ints(r.next())
        present = [l for l in range(1, 291) if 2 * l <= len(pairs) and pairs[2 * l - 1] != 0]
        self.lists = {}
        self.raw = {}
        for number in present:
            hdr = ints(r.next())
            if hdr[0] != number:
                raise Failure("list %d met where list %d was expected" % (hdr[0], number))
            kind, size = hdr[1], hdr[2]
            if kind == 7:
                raise Failure("list %d is multi-block" % number)
            rec = r.next()
            self.raw[number] = rec
            if size <= 0:
                self.lists[number] = []
            elif number in CHAR_LISTS:
                length = CHAR_LISTS[number]
                count = -(-size // length)
                text = rec.decode("latin-1")
                if len(text) < count * length:
                    raise Failure("list %d holds %d characters, %d needed" % (number, len(text), count * length))
                self.lists[number] = [text[i * length:(i + 1) * length] for i in range(count)]
            elif number in REAL_LISTS:
                self.lists[number] = reals(rec, size // 2)
            elif number in INT_LISTS:
                if len(rec) < 4 * size:
                    raise Failure("list %d holds %d bytes, %d needed" % (number, len(rec), 4 * size))
                self.lists[number] = ints(rec)[:size]
            else:
                self.lists[number] = None  # skipped by the loader
        marker = ints(r.next())
        if marker != [-1, 0, 0, 0]:
            raise Failure("no marker after the lists: %s" % marker)

    def get(self, number):
        return self.lists.get(number, [])


class Checker:
    def __init__(self, name, model, expect, sources):
        self.name = name
        self.m = model
        self.e = expect
        self.sources = sources
        self.failures = []

    def require(self, ok, what):
        if not ok:
            self.failures.append("%s: %s" % (self.name, what))
        return ok

    def run(self):
        self.header()
        self.counts()
        self.nodes()
        self.conductors()
        self.constants()
        self.arrays()
        self.control_constants()
        if self.sources:
            self.against_tables()
        return self.failures

    def header(self):
        self.require(self.m.name.rstrip() == self.name, "model name %r" % self.m.name)
        self.require(self.m.submodel_names[:24].decode("latin-1").rstrip() == self.name, "main submodel name")
        self.require(self.m.version == 11, "version %d" % self.m.version)

    def counts(self):
        m, e = self.m, self.e
        n = len(m.get(1))
        self.n = n
        gl, gr = len(m.get(14)), len(m.get(15))
        narrays = len(m.get(53))
        self.require(n == e["nodes"], "thermal nodes %d" % n)
        for l in list(range(2, 14)) + [72, 73, 74, 96, 97, 98]:
            self.require(len(m.get(l)) == n, "list %d holds %d items" % (l, len(m.get(l))))
        self.require(gl == e["gl"] and len(m.get(18)) == gl and len(m.get(69)) == 2 * gl, "GL conductors %d" % gl)
        self.require(gr == e["gr"] and len(m.get(19)) == gr and len(m.get(70)) == 2 * gr, "GR conductors %d" % gr)
        for l in (16, 17, 20, 21, 22, 23, 24, 30, 31, 32, 34, 45, 46, 52, 54, 56, 58, 59, 61, 64, 65, 71, 107, 201,
                  219):
            self.require(l not in m.lists, "list %d present" % l)
        self.require(len(m.get(47)) == 2 and len(m.get(48)) == 2, "real user constants")
        self.require(len(m.get(49)) == 3 and len(m.get(50)) == 3 and len(m.get(51)) == 1,
                     "character user constants")
        self.require(narrays == e["arrays"] and len(m.get(57)) == narrays, "arrays %d" % narrays)
        self.require(len(m.get(55)) == 11 * narrays, "descriptors %d" % len(m.get(55)))
        self.require(len(m.get(60)) == e["arrr"], "real array data %d" % len(m.get(60)))
        self.require(len(m.get(66)) == 205, "ID card list")
        self.require(len(m.get(68)) == 76, "control constants %d" % len(m.get(68)))
        merged = m.get(35)
        self.require(merged[:1] == [4], "merged-node table: %s" % merged[:4])
        # FLAGS words that follow from the counts.
        w1, w2, w4, w19 = n, gl, gr, narrays
        self.require(11 * w19 == e["ainf"], "FLAGS word 18")
        self.require(4 * (w2 + w4) + 6 * w1 + 22 == e["cseq"], "FLAGS word 24 (conductor sequences)")
        self.require(1000000 + 14 * w1 + w2 + w4 == e["dystor"], "FLAGS word 28")
        nl = e["loaded"]
        self.require(e["arrr"] == 29 * (3 * nl + 1) + (174 if e["intrp1"] else 0), "FLAGS word 20 rule")

    def nodes(self):
        m, e, n = self.m, self.e, self.n
        user = m.get(1)
        self.user = user
        self.require(all(user[i] < user[i + 1] for i in range(n - 1)), "user numbers do not rise")
        self.require(user[e["cold"] - 1] == 1240, "node 1240 not at position %d" % e["cold"])
        self.require(user[:808] == list(range(1, 809)), "panel nodes 1-808")
        self.require(user[808:818] == list(range(901, 911)), "boxes 901-910 at 809-818")
        self.require(user[n - 9:n - 2] == list(range(2001, 2008)) and user[n - 2:] == [9998, 9999],
                     "units, harness and space at the end")
        T, C, QA, QE, QI, QS, QR = (m.get(l) for l in (2, 3, 4, 5, 6, 7, 8))
        status = [s for s in m.get(13)]
        self.require(status == ["D"] * (n - 1) + ["B"], "node types")
        self.require(T[n - 1] == -269.15 and C[n - 1] == 0.0, "space node")
        self.require(all(T[i] == 20.0 for i in range(n - 1)), "diffusion nodes start at 20 C")
        self.require(all(c > 0 for c in C[:n - 1]), "diffusion node without capacitance")
        unloaded = set(range(809, 819)) | set(range(e["loaded"] + 11, n + 1))
        self.require(len(unloaded) == 19, "nodes without orbit tables")
        for p in sorted(unloaded):
            i = p - 1
            self.require(QS[i] == QA[i] == QE[i] == QR[i] == 0.0, "loads of node %d without orbit tables" % p)
        self.require(all(q == 0.0 for q in QR), "QR not zero")
        allowed = set(e["initial_qint"]) | set(e["intrp1"])
        self.require(all(QI[i] == 0.0 or i + 1 in allowed for i in range(n)), "QI set on a node no block sets")
        self.require(all(x >= 0.0 for x in QS + QA + QE), "negative load")
        labels = m.get(12)
        self.require(len(set(labels)) == n, "node labels not unique")

    def conductors(self):
        for kind, lst, vals, lets in (("GL", 69, 14, 18), ("GR", 70, 15, 19)):
            pairs = self.m.get(lst)
            p = [(pairs[2 * k], pairs[2 * k + 1]) for k in range(len(pairs) // 2)]
            users = set(self.user)
            self.require(all(a < b for a, b in p), kind + " pair not written smaller number first")
            self.require(all(p[k][0] <= p[k + 1][0] for k in range(len(p) - 1)), kind + " pairs not sorted")
            self.require(len(set(p)) == len(p), kind + " pair duplicated")
            self.require(all(a in users and b in users for a, b in p), kind + " pair names no node")
            self.require(all(v > 0.0 for v in self.m.get(vals)), kind + " value not positive")
            self.require(all(s == "A" for s in self.m.get(lets)), kind + " status letter")

    def constants(self):
        m = self.m
        names = [x.rstrip() for x in m.get(47)]
        self.require(names == sorted(names) and names[0] == "ORBIT_PERIOD", "real constant names %s" % names)
        self.require(m.get(48)[0] == PERIOD, "ORBIT_PERIOD %r" % m.get(48)[0])
        self.period = m.get(48)[0]
        znames = [x.rstrip() for x in m.get(49)]
        self.require(znames == sorted(znames), "character constant names not ascending")
        for x in names + znames:
            self.require(x not in CONTROL_NAMES, "user constant %s hides a control constant" % x)
        self.require(m.get(50) == [1, 14, 39], "character offsets %s" % m.get(50))
        rec = m.get(51)[0]
        texts = [rec[0:12], rec[13:37], rec[38:50]]
        self.require(rec[12] == rec[37] == rec[50] == "\0", "texts not followed by NUL")
        for text in texts:
            sel = self.select(text)
            self.require(sel is not None and 0 < len(sel) < self.n, "text %r selects %s nodes" %
                         (text, None if sel is None else len(sel)))

    def select(self, text):
        """Nodes a '#' selection string picks by user number (no aliases)."""
        body = text.replace(" ", "")
        if not body.startswith("#"):
            return None
        chosen = set()
        for group in body[1:].split(";"):
            for item in group.split(","):
                lo, _, hi = item.partition("-")
                if not lo.isdigit() or (hi and not hi.isdigit()):
                    return None
                lo, hi = int(lo), int(hi or lo)
                chosen |= {u for u in self.user if lo <= u <= hi}
        return chosen

    def arrays(self):
        m, e = self.m, self.e
        ainf, arpt, data, names = m.get(55), m.get(57), m.get(60), [x.rstrip() for x in m.get(53)]
        nl = e["loaded"]
        self.require(len(set(names)) == len(names), "array names not unique")
        self.require(arpt == [11 * k + 1 for k in range(len(arpt))], "descriptor positions")
        self.tables = {}
        expected_pos = 1
        for k in range(len(arpt)):
            d = ainf[11 * k:11 * k + 11]
            number = k + 1
            orbit = number <= 3 * nl + 1
            want = [2, 29, expected_pos, 1, 29] if orbit else [2, 58, expected_pos, 2, 2, 29]
            if not self.require(d[:len(want)] == want, "descriptor of array %d: %s" % (number, d)):
                return
            size = want[1]
            values = data[expected_pos - 1:expected_pos - 1 + size]
            expected_pos += size
            if orbit:
                if number != nl + 1:
                    self.require(values[0] == values[-1], "array %d does not end with its first value" % number)
                self.tables[number] = (names[k], values)
            else:
                x, y = values[0::2], values[1::2]
                self.require(all(x[i] < x[i + 1] for i in range(28)), "INTRP1 array %d x not rising" % number)
                self.require(x[0] < 0.0 and x[-1] >= TIMEND, "INTRP1 array %d x from %r to %r" %
                             (number, x[0], x[-1]))
                self.require(y[0] == y[-1], "INTRP1 array %d does not end with its first value" % number)
        self.require(expected_pos - 1 == len(data), "real array data not used up")
        self.require(len(arpt) == 3 * nl + 1 + len(e["intrp1"]), "array count against loaded nodes")
        t = self.tables[nl + 1][1]
        self.time = t
        self.require(self.tables[nl + 1][0] == "ORBIT_TIME", "orbit time array name")
        self.require(t[0] == 0.0 and t[-1] == self.period, "orbit time array from %r to %r" % (t[0], t[-1]))
        self.require(all(t[i] < t[i + 1] for i in range(28)), "orbit time array not rising")
        # Each orbit table belongs, by its name, to a loaded node: its orbit
        # mean is the node's load in the file, a zero load has a zero table.
        pos = {u: i for i, u in enumerate(self.user)}
        column = {"QA": 4, "QE": 5, "QS": 7}
        groups = [("QA", range(1, nl + 1)), ("QE", range(nl + 2, 2 * nl + 2)), ("QS", range(2 * nl + 2, 3 * nl + 2))]
        self.owner = {}
        for prefix, numbers in groups:
            owners = set()
            for number in numbers:
                name, y = self.tables[number]
                match = re.fullmatch(prefix + r"_(\d+)", name)
                if not self.require(match and int(match.group(1)) in pos, "array %d named %s" % (number, name)):
                    continue
                i = pos[int(match.group(1))]
                owners.add(i + 1)
                self.owner[number] = i + 1
                load = m.get(column[prefix])[i]
                if load == 0.0:
                    self.require(all(v == 0.0 for v in y), "%s: zero load but not a zero table" % name)
                else:
                    self.require(f32(self.mean(y)) == load, "%s: orbit mean %r, load %r" % (name, self.mean(y), load))
            loaded = set(range(1, 809)) | set(range(819, nl + 11))
            self.require(owners == loaded, "%s tables do not belong to the loaded nodes" % prefix)

    def mean(self, y):
        t = self.time
        return sum(0.5 * (y[i] + y[i + 1]) * (t[i + 1] - t[i]) for i in range(28)) / (t[-1] - t[0])

    def control_constants(self):
        values = dict(zip(CONTROL_NAMES, self.m.get(68)))
        raw = self.m.raw[68]
        for name, v in REQUIRED_CONSTANTS.items():
            self.require(values[name] == v, "%s = %r" % (name, values[name]))
        self.require(values["PRGFBK"] == self.e["prgfbk"], "PRGFBK = %r" % values["PRGFBK"])
        self.require(values["NODES"] == values["NODESM"] == self.n, "NODES, NODESM")
        for name in UNDEFINED_CONSTANTS:
            p = CONTROL_NAMES.index(name)
            self.require(raw[8 * p:8 * p + 8] == UNDEFINED_BYTES, "%s is not the undefined pattern" % name)

    def against_tables(self):
        """The committed position and load tables against the file."""
        folder = os.path.join(self.sources, "models", self.name.lower())
        text = open(os.path.join(folder, "position_table.cpp")).read()
        rows = [(int(a), int(b)) for a, b in re.findall(r"\{(\d+), (\d+)\}", text)]
        nl = self.e["loaded"]
        self.require(len(rows) == nl, "position table rows %d" % len(rows))
        for j, k in rows:
            for base in (0, nl + 1, 2 * nl + 1):
                self.require(self.owner.get(base + k) == j, "array %d is not node %d's" % (base + k, j))
        text = open(os.path.join(folder, "load_table.cpp")).read()
        loads = [tuple(float(v) for v in row) for row in
                 re.findall(r"\{([-0-9.e+]+)f, ([-0-9.e+]+)f, ([-0-9.e+]+)f\}", text)]
        self.require(len(loads) == self.n - 2, "load table rows %d" % len(loads))
        for j, (qs, qa, qe) in enumerate(loads):
            file_loads = (self.m.get(7)[j], self.m.get(4)[j], self.m.get(5)[j])
            table = (f32(qs), f32(qa), f32(qe))
            if j + 1 <= 808 or 819 <= j + 1 <= nl + 10:
                self.require(file_loads == table, "node %d loads %s, table %s" % (j + 1, file_loads, table))


def main(argv):
    args = argv[1:]
    sources = None
    if "--sources" in args:
        i = args.index("--sources")
        sources = args[i + 1]
        del args[i:i + 2]
    if not args:
        print(__doc__)
        return 2
    directory, names = args[0], [n.upper() for n in args[1:]] or sorted(MODELS)
    failures = []
    for name in names:
        path = os.path.join(directory, name + ".MDB")
        try:
            failures += Checker(name, Model(path), MODELS[name], sources).run()
        except (Failure, OSError, struct.error, IndexError, KeyError) as e:
            failures.append("%s: %s" % (name, e))
        print("%s: %s" % (name, "checked" if not any(f.startswith(name + ":") for f in failures) else "FAILED"))
    for f in failures:
        print("  " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
