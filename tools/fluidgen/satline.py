"""The runtime's own vapour-pressure equations, without their critical clamp,
and their inversion: the source of every saturation temperature and of the
refrigerants' saturation line."""
import math

PA_PER_PSI_TABLE = 100000.0 / 14.5   # the equations' own conversion

# Tc (K), K1 ... K6 of the refrigerant equation
REFRIGERANT = {
    "R11": (471.15, 42.14703, -4344.344, -12.84595, 0.004008372, 0.03136, 862.07),
    "R114": (418.86, 27.07131, -5113.702, -6.308676, 0.0006913003, 0.781421, 768.35),
    "R12": (385.15, 39.88382, -3436.632, -12.47152, 0.004730442, 0.0, 0.0),
    "R21": (451.6, 42.7908, -4261.34, -13.0295, 0.0039851, 0.0, 0.0),
    "R22": (369.17, 29.35754, -3845.193, -7.861031, 0.002190939, 0.445747, 686.1),
    "R502": (355.31, 10.64495, -3671.154, -0.369835, -0.001746352, 0.816114, 654.0),
}


def _ln_p_ammonia(tk):
    tr = tk / 405.4
    tau = 1.0 - tr
    return math.log(11333000.0) + (-7.22986 * tau + 1.28909 * tau ** 1.5 - 2.45958 * tau ** 3
                                   - 1.37809 * tau ** 6) / tr


def _ln_p_water(tk):
    tr = tk / 647.25
    tau = 1.0 - tr
    s = math.copysign(math.sqrt(abs(tau)), tau)
    return math.log(22093000.0) + (tau / tr) * (
        s * (1.898527 - 2.364891 * tau + (9.982952 * tau - 9.911414) * tau ** 5) - 7.863889)


def _ln_p_refrigerant(fluid, tk):
    _tc, k1, k2, k3, k4, k5, k6 = REFRIGERANT[fluid]
    tr = 1.8 * tk
    l10 = k1 + k2 / tr + k3 * math.log10(tr) + k4 * tr
    if k5 != 0.0 or k6 != 0.0:
        l10 += k5 * ((k6 - tr) / tr) * math.log10(abs(k6 - tr))
    return l10 * math.log(10.0) + math.log(PA_PER_PSI_TABLE)


def ln_psat(fluid, tk):
    if fluid == "AMMONIA":
        return _ln_p_ammonia(tk)
    if fluid == "WATER":
        return _ln_p_water(tk)
    return _ln_p_refrigerant(fluid, tk)


def psat(fluid, tk):
    """Saturation pressure (Pa) at tk (K), the equation continued past Tc."""
    return math.exp(ln_psat(fluid, tk))


def dpsat_dt(fluid, tk, h=1e-3):
    return (psat(fluid, tk + h) - psat(fluid, tk - h)) / (2.0 * h)


def critical_temperature(fluid):
    if fluid == "AMMONIA":
        return 405.4
    if fluid == "WATER":
        return 647.25
    return REFRIGERANT[fluid][0]


def tsat(fluid, p):
    """Invert psat by bisection on ln p (the equations rise monotonically)."""
    target = math.log(p)
    lo, hi = 120.0, critical_temperature(fluid)
    if fluid in REFRIGERANT:
        hi += 10.0  # R21's table runs past the equation's critical pressure
    assert ln_psat(fluid, lo) < target < ln_psat(fluid, hi), (fluid, p)
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if ln_psat(fluid, mid) < target:
            lo = mid
        else:
            hi = mid
        if hi - lo < 1e-12:
            break
    return 0.5 * (lo + hi)
