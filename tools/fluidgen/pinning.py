"""Pinning a computed table to its telling values, and rounding."""
from decimal import Decimal, ROUND_HALF_EVEN
import math

import numpy as np
from scipy.interpolate import PchipInterpolator


def key(x):
    """Arguments compare on a 1e-6 grid: steps computed in double land a last
    point a few ulps off its printed bound."""
    return round(x, 6)


def correction(xs, ds):
    """C1 interpolant of the differences (telling - source) at the telling
    arguments: PCHIP, held constant beyond the outer ones."""
    if len(xs) == 1:
        return lambda x: ds[0]
    p = PchipInterpolator(np.array(xs, float), np.array(ds, float))
    lo, hi = xs[0], xs[-1]
    return lambda x: float(p(min(max(x, lo), hi)))   # constant beyond the outer values


def pin(points, source, telling, relative, exclude=()):
    """points: list of arguments; source: dict key(arg) -> value.  Returns the
    corrected values and the largest correction applied (absolute, relative)."""
    xs, ds = [], []
    for a in sorted(telling):
        if key(a) in exclude:
            continue
        s = source[key(a)]
        xs.append(a)
        ds.append(telling[a] / s - 1.0 if relative else telling[a] - s)
    corr = correction(xs, ds)
    out, worst_abs, worst_rel = [], 0.0, 0.0
    for a in points:
        s = source[key(a)]
        c = corr(a)
        v = s * (1.0 + c) if relative else s + c
        out.append(v)
        worst_abs = max(worst_abs, abs(v - s))
        worst_rel = max(worst_rel, abs(v - s) / abs(s) if s != 0 else 0.0)
    return out, worst_abs, worst_rel


def extrapolate_missing(points, source):
    """Fill source values that the source refuses (below a triple point, past the
    end of an equation) by the cubic through the next four arguments, or the
    previous four at the top of a table."""
    for i, a in enumerate(points):
        if source.get(key(a)) is None:
            nxt = [x for x in points[i + 1:] if source.get(key(x)) is not None][:4]
            if len(nxt) < 4:
                nxt = [x for x in points[:i] if source.get(key(x)) is not None][-4:]
            ys = [source[key(x)] for x in nxt]
            source[key(a)] = float(np.polyval(np.polyfit(nxt, ys, 3), a))


def round_value(v, rule):
    """Decimal text of v under the table's rounding rule."""
    d = Decimal(repr(float(v)))
    kind = rule[0]
    if kind == "dec":
        q = Decimal(1).scaleb(-rule[1])
        r = d.quantize(q, rounding=ROUND_HALF_EVEN)
    elif kind == "sig":
        r = _round_sig(d, rule[1])
    elif kind == "cp":       # two decimals, at most seven significant figures
        r = d.quantize(Decimal("0.01"), rounding=ROUND_HALF_EVEN)
        if len(r.as_tuple().digits) > 7:
            r = _round_sig(d, 7)
    else:
        raise ValueError(rule)
    return r


def _round_sig(d, n):
    if d == 0:
        return Decimal(0)
    exp = d.adjusted() - n + 1
    return d.quantize(Decimal(1).scaleb(exp), rounding=ROUND_HALF_EVEN)


def last_digit_unit(d):
    """Value of one unit of the last stored digit of the decimal d."""
    return float(Decimal(1).scaleb(d.as_tuple().exponent))


def text(d):
    """Shortest plain text of a rounded decimal (no exponent for ordinary
    magnitudes, no trailing zeros)."""
    s = format(d.normalize(), "f") if abs(d.adjusted()) < 8 else format(d.normalize(), "E")
    if "." in s and "E" not in s:
        s = s.rstrip("0").rstrip(".")
    if s in ("-0", ""):
        s = "0"
    return s
