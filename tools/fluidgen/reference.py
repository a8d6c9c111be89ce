"""Reference values from python3-iapws at a few states, for the tests that
compare the runtime's property functions with an independent source."""
import sources


def lines():
    out = []

    def put(name, value, unit):
        out.append("%-40s %.9g %s" % (name, value, unit))

    for tk in (298.15, 373.15):
        s = sources.sat_state("WATER", tk)
        pre = "water.sat.%g" % tk
        put(pre + ".psat", s["P"], "Pa")
        put(pre + ".rho_liquid", s["rho_l"], "kg/m3")
        put(pre + ".rho_vapour", s["rho_v"], "kg/m3")
        put(pre + ".latent_heat", s["h_v"] - s["h_l"], "J/kg")
        put(pre + ".cp_liquid", s["cp_l"], "J/(kg K)")
        put(pre + ".k_liquid", s["k_l"], "W/(m K)")
        put(pre + ".mu_liquid", s["mu_l"], "Pa s")
        put(pre + ".sigma", s["sigma"], "N/m")
        if tk == 373.15:
            put(pre + ".mu_vapour", s["mu_v"], "Pa s")
            put(pre + ".k_vapour", s["k_v"], "W/(m K)")
    put("water.vapour.1e6Pa.473.15K.rho", sources.single_phase("WATER", 473.15, 1e6)["rho"], "kg/m3")
    put("water.liquid.1e7Pa.298.15K.rho", sources.single_phase("WATER", 298.15, 1e7)["rho"], "kg/m3")
    for tk in (239.82, 298.15):
        s = sources.sat_state("AMMONIA", tk)
        pre = "ammonia.sat.%g" % tk
        put(pre + ".psat", s["P"], "Pa")
        put(pre + ".rho_liquid", s["rho_l"], "kg/m3")
        put(pre + ".rho_vapour", s["rho_v"], "kg/m3")
        put(pre + ".latent_heat", s["h_v"] - s["h_l"], "J/kg")
        put(pre + ".cp_liquid", s["cp_l"], "J/(kg K)")
        put(pre + ".sigma", s["sigma"], "N/m")
    for tk in (300.0, 400.0):
        a = sources.air(tk, 101325.0)
        pre = "air.101325Pa.%gK" % tk
        put(pre + ".rho", a["rho"], "kg/m3")
        put(pre + ".cp", a["cp"], "J/(kg K)")
        put(pre + ".k", a["k"], "W/(m K)")
        put(pre + ".mu", a["mu"], "Pa s")
    return out
