"""Computes every table's values from its family's source, pins them to the
telling values and rounds them.  The result of each table is a `Built`: the
rounded decimals in storage order and what the run had to do to them."""
from dataclasses import dataclass, field
from decimal import Decimal

import fits
import martinhou
import pinning
import satline
import sources
import tables
from pinning import key


@dataclass
class Built:
    table: tables.Table
    values: list                    # Decimal per stored entry, in storage order
    source: str                     # what the values rest on
    correction: str                 # largest correction applied, in words
    skip_smooth: set = field(default_factory=set)   # keys whose smoothness is not checked
    form: str = ""                  # fitted form, for fits


def _args(t):
    return [a for _, _, a in t.points()]


def _finish(t, raw, source, correction, skip=(), form=""):
    """Round the computed values and write the telling values exactly."""
    raw = [float(v) for v in raw]
    vals = [pinning.round_value(v, t.rounding) for v in raw]
    tell = {key(a): v for a, v in t.telling.items()}
    args = _args(t)
    for i, a in enumerate(args):
        if key(a) in tell:
            vals[i] = Decimal(repr(float(tell[key(a)])))
    b = Built(t, vals, source, correction, set(skip), form)
    b.raw = raw
    return b


def _pinned(t, source, relative, exclude=()):
    args = _args(t)
    pinning.extrapolate_missing(args, source)
    vals, wa, wr = pinning.pin(args, source, t.telling, relative, exclude)
    return vals, "largest correction %.4g (%.3g %%)" % (wa, 100 * wr)


# ------------------------------------------------------------------ saturation temperatures
def build_pts(t):
    offset = 273.15
    raw = [satline.tsat(t.fluid, a) - offset for a in _args(t)]
    worst = max(abs(v - (satline.tsat(t.fluid, a) - offset)) for a, v in t.telling.items())
    skip = set()
    if t.fluid == "WATER":
        # 0.188 C at 610 Pa stands although the equation gives -0.035 C there:
        # the entries whose four-neighbour cubic uses it are not judged on it.
        skip = {key(810.0), key(1010.0)}
    return _finish(t, raw, "inversion of PSAT%02d (no critical clamp)" % tables.PTS_NUMBER[t.fluid],
                   "largest telling - equation %.4g K" % worst, skip)


# ------------------------------------------------------------------ iapws families
_TAB_KEY = {("cond", "liquid"): "k_l", ("cond", "vapour"): "k_v", ("cp", "liquid"): "cp_l",
            ("cp", "vapour"): "cp_v", ("visc", "liquid"): "mu_l", ("visc", "vapour"): "mu_v"}

_IAPWS_NAME = {"WATER": "python3-iapws IAPWS-95", "AMMONIA": "python3-iapws ammonia Helmholtz equation"}


def _sat_by_t(fluid, tk, name):
    s = sources.sat_state(fluid, tk)
    return None if s is None else s[name]


def _sat_by_p(fluid, p, name):
    tk = sources.tsat(fluid, p)
    return None if tk is None else sources.sat_state(fluid, tk)[name]


def build_tab(t):
    args = _args(t)
    if t.fluid in ("WATER", "AMMONIA"):
        name = _TAB_KEY[(t.prop, t.phase)]
        src = {key(a): _sat_by_t(t.fluid, a, name) for a in args}
        vals, corr = _pinned(t, src, relative=True)
        return _finish(t, vals, "%s, saturated %s" % (_IAPWS_NAME[t.fluid], t.phase), corr)
    ts = sorted(t.telling)
    form = fits.fit(t.prop, t.phase, ts, [t.telling[a] for a in ts])
    return _finish(t, [form(a) for a in args], "fit (%s) through the three given values" % form.kind,
                   "none (exact through the given values)", form=form.params())


def build_pkt(t):
    args = _args(t)
    src = {key(a): None if a + 273.15 < sources.TRIPLE["AMMONIA"] else
           sources.sat_state("AMMONIA", a + 273.15)["kappa_l"] * 1e5 for a in args}
    vals, corr = _pinned(t, src, relative=True)
    return _finish(t, vals, "%s, saturated liquid isothermal compressibility" % _IAPWS_NAME["AMMONIA"],
                   corr)


def build_pb(t):
    args = _args(t)
    src = {key(a): sources.ammonia_virial_b(a) for a in args}
    vals, corr = _pinned(t, src, relative=False)
    return _finish(t, vals, "%s, second virial coefficient" % _IAPWS_NAME["AMMONIA"], corr)


def build_peth_iapws(t):
    args = _args(t)
    name = "h_l" if t.phase == "liquid" else "h_v"
    src = {key(a): _sat_by_p(t.fluid, a, name) for a in args}
    exclude = {key(610.0)} if t.fluid == "WATER" else set()
    vals, _ = _pinned(t, src, relative=False, exclude=exclude)
    diffs = [v - src[key(a)] for v, a in zip(vals, args)]
    offset = [d for d, a in zip(diffs, args) if key(a) not in exclude][0]
    spread = max(abs(d - offset) for d in diffs)
    corr = "reference offset %.1f J/kg at the low end; largest correction beyond it %.1f J/kg" % (
        offset, spread)
    skip = {key(810.0), key(1010.0)} if t.fluid == "WATER" else set()
    return _finish(t, vals, "%s, saturated %s at our own inversion of P(T)" % (
        _IAPWS_NAME[t.fluid], t.phase), corr, skip)


def build_prho_iapws(t):
    args = _args(t)
    name = "rho_l" if t.phase == "liquid" else "rho_v"
    if t.arg == "T":
        src = {key(a): _sat_by_t(t.fluid, a, name) for a in args}
    else:
        src = {key(a): _sat_by_p(t.fluid, a, name) for a in args}
    vals, corr = _pinned(t, src, relative=True)
    return _finish(t, vals, "%s, saturated %s" % (_IAPWS_NAME[t.fluid], t.phase), corr)


# ------------------------------------------------------------------ refrigerants
def liquid_density_fit(fluid):
    t = next(x for x in tables.prho_tables() if x.fluid == fluid and x.phase == "liquid")
    ts = sorted(t.telling)
    return fits.LiquidDensity(satline.critical_temperature(fluid), ts, [t.telling[a] for a in ts])


def build_prho_refrigerant(t):
    args = _args(t)
    if t.phase == "liquid":
        form = liquid_density_fit(t.fluid)
        return _finish(t, [form(a) for a in args],
                       "fit (A + B tau^(1/3) + C tau) through the three given values",
                       "none (exact through the given values)", form=form.params())
    src = {key(a): martinhou.pfrhov(t.fluid, a, satline.tsat(t.fluid, a)) for a in args}
    vals, corr = _pinned(t, src, relative=True)
    return _finish(t, vals, "PFRHOV at (p, Tsat(p)), English Martin-Hou set", corr)


class RefrigerantEnthalpy:
    """Raw saturated enthalpies of one refrigerant, before offsets and blends."""

    def __init__(self, fluid):
        self.fluid = fluid
        self.rho_l = liquid_density_fit(fluid)
        if fluid == "R21":
            cp = next(x for x in tables.tab_tables() if x.name == "PCP07")
            ts = sorted(cp.telling)
            self.cp_l = fits.fit("cp", "liquid", ts, [cp.telling[a] for a in ts])
            self.t_ref = satline.tsat(fluid, 610.0)
            self.t_end = max(ts)   # past the table's end (and the critical point) cp stays at its end value

    def latent(self, p):
        f = self.fluid
        tk = satline.tsat(f, p)
        vv = martinhou.vapour_volume_exact(f, p, tk) * martinhou.M3KG_PER_FT3LB
        vl = 1.0 / self.rho_l(tk)
        return tk * (vv - vl) * satline.dpsat_dt(f, tk)

    def vapour(self, p):
        if self.fluid == "R21":
            return self.liquid(p) + self.latent(p)
        tk = satline.tsat(self.fluid, p)
        dep = martinhou.departure_enthalpy(self.fluid, p, tk)
        return None if dep is None else martinhou.ideal_enthalpy(self.fluid, tk) + dep

    def liquid(self, p):
        if self.fluid != "R21" and self.vapour(p) is None:
            return None
        if self.fluid == "R21":
            tk = satline.tsat(self.fluid, p)
            te = min(tk, self.t_end)
            return self.cp_l.integral(self.t_ref, te) + self.cp_l(self.t_end) * (tk - te)
        return self.vapour(p) - self.latent(p)


def blend_weight(t, a):
    last = t.segments[-1]
    s = (a - last.lower) / (last.upper - last.lower)
    return min(max(s, 0.0), 1.0) ** 2


def r21_weight(t, a):
    """R21's enthalpies miss their end values by the same amount on both sides
    (the latent heat agrees): the liquid specific-heat table lies well below what
    the enthalpies imply, so the correction grows linearly with the saturation
    temperature over the whole range, a constant added to that specific heat."""
    t0 = satline.tsat(t.fluid, t.segments[0].lower)
    t1 = satline.tsat(t.fluid, t.segments[-1].upper)
    return (satline.tsat(t.fluid, a) - t0) / (t1 - t0)


def build_peth_refrigerant(t, model):
    args = _args(t)
    raw_of = model.liquid if t.phase == "liquid" else model.vapour
    src = {key(a): raw_of(a) for a in args}
    missing = [a for a in args if src[key(a)] is None]
    pinning.extrapolate_missing(args, src)
    raw = [src[key(a)] for a in args]
    first, end = min(t.telling), max(t.telling)
    offset = t.telling[first] - src[key(first)]
    delta = t.telling[end] - (src[key(end)] + offset)
    weight = r21_weight if t.fluid == "R21" else blend_weight
    vals = [v + offset + delta * weight(t, a) for v, a in zip(raw, args)]
    if t.fluid == "R21":
        what = ("liquid: integral of the PCP07 fit along the saturation line" if t.phase == "liquid" else
               "liquid (integral of the PCP07 fit) plus the Clapeyron latent heat")
    else:
        what = ("ideal gas (Q0..Q4) plus Martin-Hou departure" if t.phase == "vapour" else
               "vapour (ideal gas plus Martin-Hou departure) minus the Clapeyron latent heat")
    how = ("linearly in the saturation temperature over the whole range" if t.fluid == "R21"
           else "over the last segment")
    corr = "offset %.1f J/kg to the first value; end corrected %s by %.1f J/kg" % (offset, how, delta)
    if missing:
        corr += "; %d entries past the equation's vapour root extrapolated" % len(missing)
    b = _finish(t, vals, what, corr)
    b.offset = offset
    b.blend = delta
    return b


def build_all(only=None):
    out = []
    models = {}
    for t in tables.all_tables():
        if only and t.name not in only:
            continue
        if t.family == "pts":
            out.append(build_pts(t))
        elif t.family == "tab":
            out.append(build_tab(t))
        elif t.family == "pkt":
            out.append(build_pkt(t))
        elif t.family == "pb":
            out.append(build_pb(t))
        elif t.family == "peth":
            if t.fluid in ("WATER", "AMMONIA"):
                out.append(build_peth_iapws(t))
            else:
                m = models.setdefault(t.fluid, RefrigerantEnthalpy(t.fluid))
                out.append(build_peth_refrigerant(t, m))
        elif t.family == "prho":
            if t.fluid in ("WATER", "AMMONIA"):
                out.append(build_prho_iapws(t))
            else:
                out.append(build_prho_refrigerant(t))
    return out
