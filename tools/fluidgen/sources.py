"""Water and ammonia from python3-iapws: IAPWS-95 (with its viscosity,
conductivity and surface tension) and the ammonia Helmholtz equation (with its
viscosity and conductivity), at saturated states given by temperature.

Saturation pressures come from the equations' own phase equilibrium; the
pressure-indexed tables use our own inversion of P(T), since iapws's ammonia
P-x flash is wrong at high pressure.  Below the triple points iapws refuses:
`None` is returned there."""
import functools
import math
import warnings

from iapws import IAPWS95
from iapws.ammonia import NH3
from iapws.humidAir import Air

import satline

warnings.filterwarnings("ignore")

_CLASS = {"WATER": IAPWS95, "AMMONIA": NH3}
TRIPLE = {"WATER": 273.16, "AMMONIA": 195.495}


@functools.lru_cache(maxsize=None)
def sat_state(fluid, tk):
    """Saturated liquid and vapour at tk (K), SI units, or None below the triple point."""
    if tk < TRIPLE[fluid] - 1e-9:
        return None
    cls = _CLASS[fluid]
    liq = cls(T=tk, x=0.0)
    vap = cls(T=tk, x=1.0)
    if liq.status != 1 or vap.status != 1:
        raise RuntimeError("iapws refused %s at %g K: %s" % (fluid, tk, liq.msg or vap.msg))
    lq, vp = liq.Liquid, vap.Gas
    return {
        "P": liq.P * 1e6,
        "rho_l": lq.rho, "rho_v": vp.rho,
        "h_l": lq.h * 1e3, "h_v": vp.h * 1e3,
        "cp_l": lq.cp * 1e3, "cp_v": vp.cp * 1e3,
        "k_l": lq.k, "k_v": vp.k,
        "mu_l": lq.mu, "mu_v": vp.mu,
        "kappa_l": lq.kappa * 1e-6,        # 1/MPa -> 1/Pa
        "sigma": liq.sigma,
    }


@functools.lru_cache(maxsize=None)
def tsat(fluid, p):
    """Saturation temperature (K) at p (Pa) from the Helmholtz equation's own
    saturation line: Newton with the Clapeyron slope, started from the runtime's
    vapour-pressure equation.  None below the triple point."""
    t = satline.tsat(fluid, p)
    ptriple = sat_state(fluid, TRIPLE[fluid])["P"]
    if p < ptriple:
        return None
    t = max(t, TRIPLE[fluid])
    for _ in range(50):
        s = sat_state(fluid, t)
        slope = (s["h_v"] - s["h_l"]) / (t * (1.0 / s["rho_v"] - 1.0 / s["rho_l"]))
        dt = (p - s["P"]) / slope
        t = max(t + dt, TRIPLE[fluid])
        if abs(dt) < 1e-9:
            return t
    raise RuntimeError("no saturation temperature for %s at %g Pa" % (fluid, p))


def ammonia_virial_b(tk):
    """Second virial coefficient of ammonia (cm3/mol) from the Helmholtz equation."""
    s = NH3(T=tk, rho=1e-6)
    return s.virialB * NH3.M * 1000.0      # m3/kg * g/mol -> cm3/mol


def air(tk, p):
    s = Air(T=tk, P=p * 1e-6)
    return {"rho": s.rho, "cp": s.cp * 1e3, "k": s.k, "mu": s.mu}


def single_phase(fluid, tk, p):
    s = _CLASS[fluid](T=tk, P=p * 1e-6)
    return {"rho": s.rho}


def version():
    """The installed package's version: the module's own __version__ lags the
    Debian package, so the header records dpkg's."""
    import subprocess
    out = subprocess.run(["dpkg-query", "-W", "python3-iapws"], capture_output=True, text=True)
    return out.stdout.strip().replace("\t", " ") or "python3-iapws (version unknown)"
