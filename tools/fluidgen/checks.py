"""Self-checks of the built tables; any failure fails the run.  The C++ data
test (tests/unit/fluids/properties/table_data_test.cpp) repeats them on the
committed files, with the smoothness allowances written here."""
from dataclasses import dataclass
from decimal import Decimal
import math

import numpy as np

import pinning
from pinning import key


def stencil(i, n):
    """Offsets of the four nearest other entries of entry i in a segment of n."""
    if 2 <= i <= n - 3:
        return (-2, -1, 1, 2)
    if i == 1:
        return (-1, 1, 2, 3)
    return (-3, -2, -1, 1)


def weights(offs):
    w = []
    for j in offs:
        p = 1.0
        for m in offs:
            if m != j:
                p *= (0 - m) / (j - m)
        w.append(p)
    return w


def residual(vals, i):
    offs = stencil(i, len(vals))
    return vals[i] - sum(w * vals[i + o] for w, o in zip(weights(offs), offs))


def unit(d, rule):
    if rule[0] == "dec":
        return 10.0 ** -rule[1]
    if rule[0] == "cp":
        return 0.01
    return 10.0 ** (Decimal(d).adjusted() - rule[1] + 1)


def tolerance(vals_dec, i, rule, allowance):
    """Rounding noise of the prediction (half a unit through the weights), half
    a unit more, one single-precision spacing, plus the curvature allowance."""
    offs = stencil(i, len(vals_dec))
    u = max(unit(vals_dec[i + o], rule) for o in (0,) + offs)
    ulp = float(np.spacing(np.float32(abs(float(vals_dec[i])))))
    return u * (1.0 + 0.5 * sum(abs(w) for w in weights(offs))) + ulp + allowance, u


# Liquid water is densest at 3.98 C: below that its density rises with temperature.
WATER_DENSITY_MAXIMUM = 277.13


class Failure(Exception):
    pass


def _segments(b):
    out, i = [], 0
    for s in b.table.segments:
        out.append((s, b.values[i:i + s.count], b.raw[i:i + s.count]))
        i += s.count
    return out


def check(b):
    """Returns the per-segment smoothness records; raises Failure."""
    t = b.table
    segs = _segments(b)
    # structure
    for k, (s, vals, _) in enumerate(segs):
        if len(vals) != s.count:
            raise Failure("%s segment %d: %d values" % (t.name, k + 1, len(vals)))
        if k + 1 < len(segs) and abs(s.upper - segs[k + 1][0].lower) > 1e-6:
            if not (t.name == "PETH16" and k == 1):
                raise Failure("%s segment %d does not end at the next one's start" % (t.name, k + 1))
    # telling values exact
    for a, v in t.telling.items():
        want = Decimal(repr(float(v)))
        found = 0
        for s, vals, _ in segs:
            for i in range(s.count):
                if key(s.arg(i)) == key(a):
                    found += 1
                    if vals[i] != want:
                        raise Failure("%s at %g: %s, not %s" % (t.name, a, vals[i], want))
        if not found:
            raise Failure("%s: no entry at %g" % (t.name, a))
    # junctions shared
    for k in range(len(segs) - 1):
        if t.name == "PETH16" and k == 1:
            continue
        if segs[k][1][-1] != segs[k + 1][1][0]:
            raise Failure("%s: junction %d not shared" % (t.name, k + 1))
    # monotone where the physics requires it
    direction = monotone_direction(t)
    if direction:
        for k, (s, vals, _) in enumerate(segs):
            for i in range(1, len(vals)):
                if t.name == "PRHO01" and s.arg(i) <= WATER_DENSITY_MAXIMUM:
                    continue
                if (vals[i] - vals[i - 1]) * direction <= 0:
                    raise Failure("%s segment %d entry %d: not monotone" % (t.name, k + 1, i))
    # smooth
    records = []
    for k, (s, vals, raw) in enumerate(segs):
        fl = [float(v) for v in vals]
        skip = {i for i in range(s.count) if key(s.arg(i)) in b.skip_smooth}
        allow = {i: _up3(1.25 * abs(residual(raw, i))) for i in range(1, s.count - 1) if i not in skip}
        base = _up3(float(np.percentile(list(allow.values()), 75))) if allow else 0.0
        extra = {i: a for i, a in allow.items() if a > base}
        worst_units, catch = 0.0, 0.0
        for i in range(1, s.count - 1):
            if i in skip:
                continue
            tol, u = tolerance(vals, i, t.rounding, extra.get(i, base))
            r = residual(fl, i)
            if abs(r) > tol:
                raise Failure("%s segment %d entry %d: %.6g off the cubic of its neighbours (tolerance %.3g)"
                              % (t.name, k + 1, i, r, tol))
            if i not in extra:
                worst_units = max(worst_units, tol / u)
                catch = max(catch, (tol + abs(r)) / u)
        records.append(Record(t.name, k + 1, t.rounding, base, extra, sorted(skip), worst_units, catch))
    return records


@dataclass
class Record:
    """Smoothness allowance of one segment: a baseline, and larger allowances
    for the entries where the curvature is larger (a quarter of them)."""
    table: str
    segment: int
    rounding: tuple
    base: float
    extra: dict
    skip: list
    worst_units: float   # largest tolerance at the baseline, in units of the last digit
    catch_units: float   # an edit larger than this many units is caught at any baseline entry


def _up3(x):
    """x rounded up to three significant figures."""
    if x <= 0:
        return 0.0
    e = math.floor(math.log10(x)) - 2
    return math.ceil(x / 10.0 ** e) * 10.0 ** e


def monotone_direction(t):
    """+1 rising, -1 falling, 0 free, along the table's argument."""
    if t.family == "pts":
        return 1
    if t.family == "prho":
        if t.phase == "liquid":
            return -1
        return 1
    if t.family == "peth" and t.phase == "liquid":
        return 1
    if t.family == "tab" and t.prop == "visc" and t.phase == "liquid":
        return -1
    return 0
