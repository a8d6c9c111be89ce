"""The Martin-Hou equation of state of the six refrigerants in the runtime's
engineering units (degrees Rankine, psia, ft3/lb): the vapour density exactly
as the runtime's PFRHOV computes it, and, with exact unit conversions, the
enthalpy departure and the ideal-gas enthalpy of the refrigerant vapour."""
import math
import numpy as np

# A2..A5, B2..B5, C2..C5, k, R (psia ft3/(lb R)), Tc (R), b (ft3/lb)
ENGLISH = {
    "R11": ([-3.126759, -0.025341, 0.001687277, -2.35893e-05],
            [0.001318523, 4.875121e-05, -1.805062e-06, 2.448303e-08],
            [-35.76999, 1.220367, 0.0, -0.0001478379], 4.5, 0.078117, 848.07, 0.0019),
    "R12": ([-3.409727, 0.060239445, -0.000548737, 0.0],
            [0.0015943485, -1.8796185e-05, 0.0, 3.468834e-09],
            [-56.762768, 1.3113991, 0.0, -2.5439067e-05], 5.475, 0.088734, 693.3, 0.006509389),
    "R21": ([-7.316, -0.20382376, 0.0, 0.0], [0.0046421, 0.0003593, 0.0, 0.0],
            [0.0, 0.0, 0.0, 0.0], 0.0, 0.10427, 812.9, 0.0),
    "R22": ([-4.353547, -0.017464, 0.002310142, -3.724044e-05],
            [0.002407252, 7.62789e-05, -3.605723e-06, 5.355465e-08],
            [-44.066868, 1.483763, 0.0, -0.0001845051], 4.2, 0.124098, 664.5, 0.002),
    "R114": ([-2.3856704, 0.034055687, -0.0003857481, 1.6017659e-06],
             [0.0010801207, -5.3336494e-06, 0.0, 6.263241e-10],
             [-6.564365, 0.16366057, 0.0, -1.0165314e-05], 3.0, 0.062780805, 753.95, 0.005914907),
    "R502": ([-3.2613344, 0.034866747, -0.00085765676, 8.836897e-06],
             [0.0020576287, -8.6791315e-06, 7.024055e-07, -7.916809e-09],
             [-24.24879, 0.3327478, 0.022412367, -0.0003716723], 4.2, 0.096125, 639.56, 0.00167),
}

# Ideal-gas cv (J/(kg K)) = Q0 + Q1 T + Q2 T^2 + Q3 T^3 + Q4 / T^2, T in K.  R21 has none.
IDEAL_CV = {
    "R11": (99.708642, 2.1092601, -0.0028808944, 1.4648052e-6, -4.3522952e-5),
    "R114": (73.269, 2.6301477, -0.0022653937, 0.0, 0.0),
    "R12": (33.890053, 2.5070206, -0.0032745059, 1.6417367e-6, 0.0),
    "R22": (117.76799, 1.6997295, -0.00088304328, 0.0, 3.3254175e-5),
    "R502": (85.490269, 2.2584618, -0.0019113995, 5.3983513e-7, 0.0),
}

# Exact conversions
PA_PER_PSI = 6894.757293168
M3KG_PER_FT3LB = 0.028316846592 / 0.45359237
J_PER_PSIA_FT3 = PA_PER_PSI * M3KG_PER_FT3LB   # psia ft3/lb -> J/kg
RANKINE_PER_K = 1.8


def _f32(x):
    return float(np.float32(x))


def _runtime_set(fluid):
    a, b, c, k, r, tc, bb = ENGLISH[fluid]
    if fluid == "R21":   # held in double precision as written
        return a, b, c, k, r, tc, bb
    f = lambda xs: [_f32(x) for x in xs]
    return f(a), f(b), f(c), _f32(k), _f32(r), _f32(tc), _f32(bb)


def peos(cset, tr, v):
    a, b, c, k, r, tc, bb = cset
    d = v - bb
    e = math.exp(-(k * tr) / tc)
    p = r * tr / d
    dn = d
    for n in range(4):
        dn *= d
        p += (a[n] + b[n] * tr + c[n] * e) / dn
    return p


def pfrhov(fluid, pa, tk):
    """Density (kg/m3) exactly as the runtime's secant iteration computes it."""
    cset = _runtime_set(fluid)
    r, bb = cset[4], cset[6]
    tr = tk * _f32(1.8)
    ps = pa * _f32(0.000145)
    v0 = r * tr / ps + bb
    p0 = peos(cset, tr, v0)
    v1 = v0 * p0 / ps
    p1 = peos(cset, tr, v1)
    for _ in range(1000):
        v2 = v0 + (ps - p0) * (v1 - v0) / (p1 - p0)
        p2 = peos(cset, tr, v2)
        v0, p0, v1, p1 = v1, p1, v2, p2
        if abs(p2 / ps - 1.0) < _f32(1e-5):
            return (1.0 / v2) / _f32(0.06243)
    raise RuntimeError("PFRHOV did not converge: %s %g %g" % (fluid, pa, tk))


def gas_constant_si(fluid):
    return ENGLISH[fluid][4] * J_PER_PSIA_FT3 * RANKINE_PER_K


def vapour_volume_exact(fluid, pa, tk):
    """Specific volume (ft3/lb) of the vapour root (the largest volume at which
    the equation meets the pressure), exact conversions: walk down from twice
    the ideal-gas volume to the first crossing, then bracket it."""
    from scipy.optimize import brentq
    cset = ENGLISH[fluid]
    r, bb = cset[4], cset[6]
    tr = tk * RANKINE_PER_K
    ps = pa / PA_PER_PSI
    hi = 2.0 * r * tr / ps + bb
    f = lambda v: peos(cset, tr, v) - ps
    assert f(hi) < 0
    f_hi = f(hi)
    while True:
        lo = bb + (hi - bb) * 0.995
        f_lo = f(lo)
        if lo - bb < 1e-9 * hi or f_lo < f_hi:
            # the vapour branch's pressure peaks below the target: no vapour root
            return None
        if f_lo >= 0:
            return brentq(f, lo, hi, xtol=1e-15, rtol=1e-14, maxiter=500)
        hi, f_hi = lo, f_lo


def departure_enthalpy(fluid, pa, tk):
    """h - h_ideal (J/kg) of the vapour at (pa, tk), from the Martin-Hou equation."""
    a, b, c, k, r, tc, bb = ENGLISH[fluid]
    tr = tk * RANKINE_PER_K
    v = vapour_volume_exact(fluid, pa, tk)
    if v is None:
        return None
    d = v - bb
    e = math.exp(-(k * tr) / tc)
    du = 0.0
    for n in range(4):
        i = n + 2
        du += (a[n] + c[n] * e * (1.0 + k * tr / tc)) / ((i - 1) * d ** (i - 1))
    p = peos(ENGLISH[fluid], tr, v)
    dh = du + p * v - r * tr           # psia ft3/lb
    return dh * J_PER_PSIA_FT3


def ideal_enthalpy(fluid, tk):
    """Ideal-gas enthalpy (J/kg) from cv0 + R, zero at 0 K apart from the Q4 term."""
    q0, q1, q2, q3, q4 = IDEAL_CV[fluid]
    r = gas_constant_si(fluid)
    return (q0 + r) * tk + q1 * tk ** 2 / 2 + q2 * tk ** 3 / 3 + q3 * tk ** 4 / 4 - q4 / tk
