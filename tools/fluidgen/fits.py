"""Three-parameter forms through three given values, for the refrigerant
properties that have no installable source: they are fits, not property data.

Every form is exact at its three points and is checked to have no pole in
[T0, T2]."""
import math
from scipy.optimize import brentq


class Form:
    kind = ""

    def __call__(self, t):
        raise NotImplementedError

    def pole(self):
        return None


class Quadratic(Form):
    kind = "quadratic in T"

    def __init__(self, ts, ys):
        (t0, t1, t2), (y0, y1, y2) = ts, ys
        self.t0, self.t1 = t0, t1
        self.y0 = y0
        self.d01 = (y1 - y0) / (t1 - t0)
        self.d012 = ((y2 - y1) / (t2 - t1) - self.d01) / (t2 - t0)

    def __call__(self, t):
        return self.y0 + self.d01 * (t - self.t0) + self.d012 * (t - self.t0) * (t - self.t1)

    def params(self):
        return "y = %.6g + %.6g (T - %g) + %.6g (T - %g)(T - %g)" % (
            self.y0, self.d01, self.t0, self.d012, self.t0, self.t1)


def _solve_shape(ts, ys, g, lo, hi):
    """Find the pole position c in (lo, hi) that makes y = a + b g(T, c) pass the
    three points; a and b follow linearly."""
    (t0, t1, t2), (y0, y1, y2) = ts, ys
    r = (y1 - y0) / (y2 - y0)

    def f(c):
        g0, g1, g2 = g(t0, c), g(t1, c), g(t2, c)
        return (g1 - g0) / (g2 - g0) - r

    c = brentq(f, lo, hi, xtol=1e-12, rtol=1e-15, maxiter=500)
    g0, g2 = g(t0, c), g(t2, c)
    b = (y2 - y0) / (g2 - g0)
    a = y0 - b * g0
    return a, b, c


class InverseRoot(Form):
    """y = a + b / sqrt(T* - T), T* > T2: a property that rises (or falls) ever
    more steeply towards T2."""
    kind = "a + b/(T* - T)^0.5"

    def __init__(self, ts, ys):
        g = lambda t, c: 1.0 / math.sqrt(c - t)
        t2 = ts[2]
        span = ts[2] - ts[0]
        self.a, self.b, self.c = _solve_shape(ts, ys, g, t2 + span * 1e-9, t2 + span * 1e7)

    def __call__(self, t):
        return self.a + self.b / math.sqrt(self.c - t)

    def integral(self, ta, tb):
        f = lambda t: self.a * t - 2.0 * self.b * math.sqrt(self.c - t)
        return f(tb) - f(ta)

    def pole(self):
        return self.c

    def params(self):
        return "y = %.9g + %.9g/(%.9g - T)^0.5" % (self.a, self.b, self.c)


class LogHyperbola(Form):
    """ln y = A + B / (T - C): a liquid viscosity.  C below T0 gives the usual
    convex fall; where ln y falls ever faster towards the critical point the
    three values need C above T2."""
    kind = "ln y = A + B/(T - C)"

    def __init__(self, ts, ys):
        ls = [math.log(y) for y in ys]
        g = lambda t, c: 1.0 / (t - c)
        (t0, t1, t2) = ts
        span = t2 - t0
        lin = (t1 - t0) / span
        r = (ls[1] - ls[0]) / (ls[2] - ls[0])
        if r > lin:     # convex in T: pole below T0
            self.a, self.b, self.c = _solve_shape(ts, ls, g, t0 - span * 1e7, t0 - span * 1e-9)
        else:           # concave: pole above T2
            self.a, self.b, self.c = _solve_shape(ts, ls, g, t2 + span * 1e-9, t2 + span * 1e7)

    def __call__(self, t):
        return math.exp(self.a + self.b / (t - self.c))

    def pole(self):
        return self.c

    def params(self):
        return "ln y = %.9g + %.9g/(T - %.9g)" % (self.a, self.b, self.c)


def steep_towards_end(ts, ys):
    """A vapour conductivity or viscosity whose rise over the second segment is
    more than twice as steep as over the first, and monotone."""
    (t0, t1, t2), (y0, y1, y2) = ts, ys
    s1 = (y1 - y0) / (t1 - t0)
    s2 = (y2 - y1) / (t2 - t1)
    return s1 > 0 and s2 > 2.0 * s1


def fit(prop, phase, ts, ys):
    if prop == "visc" and phase == "liquid":
        form = LogHyperbola(ts, ys)
    elif prop == "cp" and phase == "liquid":
        form = InverseRoot(ts, ys)
    elif phase == "vapour" and (prop == "cp" or steep_towards_end(ts, ys)):
        form = InverseRoot(ts, ys)
    else:
        form = Quadratic(ts, ys)
    check_no_pole(form, ts)
    for t, y in zip(ts, ys):
        assert abs(form(t) / y - 1.0) < 1e-9, (form.params(), t, y)
    return form


def check_no_pole(form, ts):
    c = form.pole()
    if c is not None and ts[0] <= c <= ts[2]:
        raise AssertionError("form %s has its pole %g in [%g, %g]" % (form.kind, c, ts[0], ts[2]))


class LiquidDensity:
    """rho = A + B tau^(1/3) + C tau, tau = 1 - T/Tc: the saturated liquid density
    of a refrigerant through its three telling values."""

    def __init__(self, tc, ts, ys):
        import numpy as np
        self.tc = tc
        m = [[1.0, (1 - t / tc) ** (1 / 3), 1 - t / tc] for t in ts]
        self.a, self.b, self.c = np.linalg.solve(np.array(m), np.array(ys, dtype=float))

    def __call__(self, t):
        tau = max(1.0 - t / self.tc, 0.0)
        return self.a + self.b * tau ** (1 / 3) + self.c * tau

    def params(self):
        return "rho = %.9g + %.9g tau^(1/3) + %.9g tau, tau = 1 - T/%g" % (
            self.a, self.b, self.c, self.tc)
