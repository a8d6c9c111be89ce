#!/usr/bin/python3
"""Checks what a deliverable's run left in its run directory against its
model data file and the generator's committed tables, reading the TMD file
with h5py and the model data file with the independent reader of
tests/tools/check_deliverable_mdb.py: no code shared with the runtime.

    check_run.py DIR NAME --sources ROOT CHECK...

DIR holds NAME.MDB, NAME.TMD and the listing in listing.txt; ROOT is the
repository (models/<name>/position_table.cpp). Each CHECK prints "ok CHECK"
or "FAILED CHECK: ..." lines; the exit status is 1 when any failed.

Checks of the cyclic models: tmd (times and counts), cold (node 1240 a
boundary node at its initial temperature), qint (the stored single-precision
internal load of position 811), orbit (QS, QA and QE of every loaded node at
every output time against its orbit tables folded and interpolated), intrp1
(QI of the three interpolated nodes), periodic (temperatures at TIMEND
against those at 0), plausible (diffusion node temperatures). Checks of the
steady model: steady_tmd, enbala (the solution header against INBALA),
balance (every diffusion node's heat balance).
"""
import math
import os
import re
import struct
import sys

import h5py

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import check_deliverable_mdb as mdb  # noqa: E402

OUTINT = 540.20843505859375
TIMEND = 5402.08447265625
STEFAN = 5.670374419e-8
TABS = 273.15
# Columns of thermalNodesRealData.
T, C, QA, QE, QI, QR, QS = range(7)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


RELXCA = f32(0.01)


def close(a, b, rel=1e-12):
    return abs(a - b) <= rel * max(abs(a), abs(b)) or a == b


class Run:
    def __init__(self, directory, name, sources):
        self.name = name
        self.dir = directory
        self.sources = sources
        self.failures = []
        self._mdb = None
        self.f = h5py.File(os.path.join(directory, name + ".TMD"), "r")
        s = self.f["AnalysisSet1"]
        g = s["DataGroup1"]
        self.times = list(g["times"][()])
        self.data = g["thermalNodesRealData"][()]
        self.types = g["thermalNodesStringData"][()]
        self.users = [int(u) for u, _ in s["thermalNodes"][()]]
        self.nodes = len(self.users)

    @property
    def mdb(self):
        if self._mdb is None:
            self._mdb = mdb.Model(os.path.join(self.dir, self.name + ".MDB"))
        return self._mdb

    def require(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def type_of(self, k, row):
        return self.types[k, row, 0].decode("ascii").rstrip()

    def array(self, number):
        """The data of array `number` (1-based) as the model data file holds it."""
        d = self.mdb.get(55)[self.mdb.get(57)[number - 1] - 1:]
        return self.mdb.get(60)[d[2] - 1:d[2] - 1 + d[1]]

    # ---- cyclic models
    def tmd(self):
        s = self.f["AnalysisSet1"]
        e = mdb.MODELS[self.name]
        t = self.times
        self.require(len(t) == 12, "%d output times" % len(t))
        self.require(t[0] == 0.0 and t[-1] == TIMEND, "times from %r to %r" % (t[0], t[-1]))
        self.require(all(abs(t[k] - k * OUTINT) < 1e-6 for k in range(1, 11)), "times not at multiples of OUTINT")
        self.require(all(t[k] < t[k + 1] for k in range(len(t) - 1)), "times do not rise")
        self.require(self.nodes == e["nodes"], "%d thermal nodes" % self.nodes)
        self.conductor_tables(e)
        self.require(self.data.shape[:2] == (len(t), self.nodes), "node data %s" % (self.data.shape,))

    def cold(self):
        row = self.users.index(1240)
        want = -30.0 if self.name == "BRIMOT" else -61.0
        for k in range(len(self.times)):
            self.require(self.type_of(k, row) == "B", "node 1240 has type %r at output %d" % (self.type_of(k, row), k))
            self.require(self.data[k, row, T] == want, "node 1240 at %r at output %d" % (self.data[k, row, T], k))

    def qint(self):
        want = f32(0.85)  # 0.85000002384185791015625
        for k in range(len(self.times)):
            self.require(self.data[k, 810, QI] == want, "QI of position 811 %r at output %d" % (self.data[k, 810, QI], k))

    def positions(self):
        path = os.path.join(self.sources, "models", self.name.lower(), "position_table.cpp")
        return [(int(a), int(b)) for a, b in re.findall(r"\{(\d+), (\d+)\}", open(path).read())]

    def orbit(self):
        rows = self.positions()
        n = len(rows)
        period = self.mdb.get(48)[0]
        x = self.array(n + 1)
        self.require(n == mdb.MODELS[self.name]["loaded"], "%d position rows" % n)
        worst = 0.0
        for j, k in rows:
            tables = {QS: self.array(2 * n + 1 + k), QA: self.array(k), QE: self.array(n + 1 + k)}
            for i, t in enumerate(self.times):
                for column, y in tables.items():
                    want = cyclic(t, x, y, period)
                    got = self.data[i, j - 1, column]
                    if want != got:
                        worst = max(worst, abs(got - want) / max(abs(got), abs(want)))
                    self.require(close(got, want), "node %d column %d at %r: %r, tables give %r" % (j, column, t, got, want))
        print("  orbit loads: %d nodes x %d times x 3, largest relative difference %.3g" % (n, len(self.times), worst))

    def intrp1(self):
        for node, number in zip(mdb.MODELS[self.name]["intrp1"], range(self.mdb_arrays() - 2, self.mdb_arrays() + 1)):
            pairs = self.array(number)
            for i, t in enumerate(self.times):
                want = linear(t, pairs[0::2], pairs[1::2])
                got = self.data[i, node - 1, QI]
                self.require(close(got, want), "QI of node %d at %r: %r, array %d gives %r" % (node, t, got, number, want))

    def mdb_arrays(self):
        return len(self.mdb.get(57))

    def periodic(self):
        worst = max(abs(self.data[-1, r, T] - self.data[0, r, T]) for r in range(self.nodes))
        print("  largest |T(TIMEND) - T(0)| = %.3g K" % worst)
        for r in range(self.nodes):
            d = abs(self.data[-1, r, T] - self.data[0, r, T])
            self.require(d <= 0.01, "node %d: T(0) %r, T(TIMEND) %r" % (self.users[r], self.data[0, r, T], self.data[-1, r, T]))

    def plausible(self):
        for k in range(len(self.times)):
            for r in range(self.nodes):
                if self.type_of(k, r) == "D":
                    v = self.data[k, r, T]
                    self.require(-200.0 <= v <= 150.0, "node %d at %r at output %d" % (self.users[r], v, k))

    # ---- the steady model
    def steady_tmd(self):
        s = self.f["AnalysisSet1"]
        e = mdb.MODELS[self.name]
        self.require(len(self.times) == 1, "%d output times" % len(self.times))
        self.require(self.nodes == e["nodes"], "%d thermal nodes" % self.nodes)
        self.conductor_tables(e)

    # The conductor tables: one row per conductor, stored in chunks of 1000
    # rows (fewer when the table is shorter).
    def conductor_tables(self, e):
        s = self.f["AnalysisSet1"]
        for kind in ("GL", "GR"):
            d, n = s["conductors" + kind], e[kind.lower()]
            self.require(d.shape == (n, 4), "%s rows %s" % (kind, d.shape))
            self.require(d.chunks == (min(n, 1000), 4), "%s chunks %s" % (kind, d.chunks))

    def enbala(self):
        inbala = dict(zip(mdb.CONTROL_NAMES, self.mdb.get(68)))["INBALA"]
        text = open(os.path.join(self.dir, "listing.txt"), encoding="ascii").read()
        found = re.findall(r"ENBALA = +(\S+)", text)
        self.require(len(found) >= 1, "no ENBALA in the solution header")
        for v in found:
            self.require(float(v) <= inbala, "ENBALA %s above INBALA %r" % (v, inbala))

    def balance(self):
        s = self.f["AnalysisSet1"]
        g = s["DataGroup1"]
        t = self.data[0, :, T]
        net = [self.data[0, r, QS] + self.data[0, r, QA] + self.data[0, r, QE] + self.data[0, r, QI] +
               self.data[0, r, QR] for r in range(self.nodes)]
        scale = [0.0] * self.nodes
        for kind in ("GL", "GR"):
            pairs = s["conductors" + kind][()]
            values = g["conductorData" + kind][0]
            for (a, b, _, _), (value, status) in zip(pairs, values):
                if status != 1.0 or a < 1 or b < 1:
                    continue
                a, b = a - 1, b - 1
                if kind == "GL":
                    q = value * (t[b] - t[a])
                    scale[a] += value
                    scale[b] += value
                else:
                    q = value * STEFAN * ((t[b] + TABS) ** 4 - (t[a] + TABS) ** 4)
                    scale[a] += 4.0 * STEFAN * (t[a] + TABS) ** 3 * value
                    scale[b] += 4.0 * STEFAN * (t[b] + TABS) ** 3 * value
                net[a] += q
                net[b] -= q
        worst = 0.0
        for r in range(self.nodes):
            if self.type_of(0, r) != "D":
                continue
            allowed = RELXCA * scale[r] + 1e-9
            worst = max(worst, abs(net[r]) / allowed)
            self.require(abs(net[r]) <= allowed, "node %d: net heat %r W, allowed %r W" % (self.users[r], net[r], allowed))
        print("  largest |net heat| / allowance = %.3g" % worst)


def cyclic(t, x, y, period):
    """The value at t folded into one period from x[0], interpolated
    linearly between the last point at or before it and the next one."""
    x1 = x[0]
    if t > x1 + period:
        t = x1 + math.fmod(t - x1, period)
    elif t < x1:
        t = x1 + period + math.fmod(t - x1, period)
    n = len(x)
    lo = max(i for i in range(n) if x[i] <= t)
    a = n - 2 if lo == n - 1 else lo
    b = a + 1
    return y[a] * (t - x[b]) / (x[a] - x[b]) + y[b] * (t - x[a]) / (x[b] - x[a])


def linear(t, x, y):
    """(x, y) pairs interpolated linearly at t, inside the data."""
    i = next(i for i in range(len(x)) if x[i] >= t)
    if i == 0:
        return y[0]
    return y[i] - (y[i] - y[i - 1]) * (x[i] - t) / (x[i] - x[i - 1])


def main(argv):
    args = argv[1:]
    i = args.index("--sources")
    sources = args[i + 1]
    del args[i:i + 2]
    directory, name, checks = args[0], args[1].upper(), args[2:]
    run = Run(directory, name, sources)
    failed = False
    for check in checks:
        run.failures = []
        getattr(run, check)()
        for f in run.failures[:20]:
            print("FAILED %s: %s" % (check, f))
        if len(run.failures) > 20:
            print("FAILED %s: ... %d failures in all" % (check, len(run.failures)))
        if not run.failures:
            print("ok " + check)
        failed = failed or bool(run.failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
