"""The electronics box of docs/user-guide.md's section 8.6 integrated
independently of the runtime: an adaptive Runge-Kutta (Dormand-Prince 5(4))
in plain Python, stepping to every corner of the orbit table and every
output time, with the thermostat's switch located at its crossing (the step
that crosses is cut back, by bisection on its length, to the crossing), the
massless nodes balanced exactly at every evaluation. A duty-cycled load on
board 3 (PULSE_ON to PULSE_OFF of every PULSE_PERIOD) is stepped to at its
corners too."""
import math

SIGMA = 5.67e-8
TABS = 273.15
SPACE = -270.15
PERIOD = 5400.0
TIMES = [0.0, 900.0, 1800.0, 2700.0, 3540.0, 3600.0, 5040.0, 5100.0, 5400.0]
LOADS = [90.0, 160.0, 180.0, 120.0, 60.0, 0.0, 0.0, 90.0, 90.0]
CAPS = {1: 800.0, 2: 600.0, 3: 400.0, 10: 3000.0, 20: 5000.0}
PULSE_PERIOD, PULSE_ON, PULSE_OFF = 600.0, 10.0, 40.0
BOARD_Q = [15.0, 10.0, 5.0]
BOARD_GL = [2.0, 1.5, 1.0]
BOARD_GR = [0.05, 0.05, 0.03]


def orbit_load(t):
    x = t % PERIOD
    for k in range(len(TIMES) - 1):
        if TIMES[k] <= x <= TIMES[k + 1]:
            return LOADS[k] + (LOADS[k + 1] - LOADS[k]) * (x - TIMES[k]) / (TIMES[k + 1] - TIMES[k])
    return LOADS[-1]


def rad(a, b):
    return SIGMA * ((a + TABS) ** 4 - (b + TABS) ** 4)


def pulse_on(t):
    return PULSE_ON <= t % PULSE_PERIOD < PULSE_OFF


class Box:
    """heater: the thermostat's power (W), on below 0 C and off above band
    (C); gain: a proportional heater (W/K, to hold 10 C) in its place when
    positive; mli: the MLI layer on; caps: {node: capacitance} changed from
    CAPS; pulse: the duty-cycled load on board 3 (W)."""

    def __init__(self, heater=25.0, gain=0.0, mli=False, caps=None, band=5.0, pulse=0.0):
        self.heater, self.gain, self.mli, self.band, self.pulse = heater, gain, mli, band, pulse
        self.caps = [{**CAPS, **(caps or {})}[n] for n in (1, 2, 3, 10, 20)]
        self.pulsing = False  # the pulse over the piece being integrated

    def interface(self, t10, t20):
        return (10.0 * t10 + 8.0 * t20) / 18.0

    def mli_layer(self, t10, q, guess):
        # 0.05 (T10 - T) + 2 q - SIGMA 0.8 ((T + TABS)^4 - (SPACE + TABS)^4) = 0, by Newton.
        x = guess
        for _ in range(100):
            f = 0.05 * (t10 - x) + 2.0 * q - 0.8 * rad(x, SPACE)
            d = -0.05 - 0.8 * 4.0 * SIGMA * (x + TABS) ** 3
            step = f / d
            x -= step
            if x < -TABS + 1.0:
                x = -TABS + 1.0
            if abs(step) < 1e-13:
                break
        return x

    def heater_power(self, t10, on):
        if self.gain > 0.0:
            return max(0.0, self.gain * (10.0 - t10))
        return self.heater if on else 0.0

    def rates(self, t, y, on):
        t1, t2, t3, t10, t20 = y
        q = orbit_load(t)
        t11 = self.interface(t10, t20)
        flows = [BOARD_Q[b] + BOARD_GL[b] * (t10 - y[b]) + BOARD_GR[b] * rad(t10, y[b]) for b in range(3)]
        flows[2] += self.pulse if self.pulsing else 0.0
        flows[0] += 0.3 * (t2 - t1)
        flows[1] += 0.3 * (t1 - t2)
        h = -sum(BOARD_GL[b] * (t10 - y[b]) + BOARD_GR[b] * rad(t10, y[b]) for b in range(3))
        h += 10.0 * (t11 - t10) + self.heater_power(t10, on)
        if self.mli:
            self.t30 = self.mli_layer(t10, q, self.t30)
            h += 0.05 * (self.t30 - t10)
        r = 8.0 * (t11 - t20) + q - 0.5 * rad(t20, SPACE)
        return [flow / c for flow, c in zip(flows + [h, r], self.caps)]

    def all_nodes(self, t, y):
        """Temperatures of nodes 1, 2, 3, 10, 11, 20 and 30 (None without the layer)."""
        t30 = self.mli_layer(y[3], orbit_load(t), self.t30) if self.mli else None
        return {1: y[0], 2: y[1], 3: y[2], 10: y[3], 11: self.interface(y[3], y[4]), 20: y[4], 30: t30}


# Dormand-Prince 5(4).
A = [[], [1 / 5], [3 / 40, 9 / 40], [44 / 45, -56 / 15, 32 / 9],
     [19372 / 6561, -25360 / 2187, 64448 / 6561, -212 / 729],
     [9017 / 3168, -355 / 33, 46732 / 5247, 49 / 176, -5103 / 18656],
     [35 / 384, 0, 500 / 1113, 125 / 192, -2187 / 6784, 11 / 84]]
C = [0, 1 / 5, 3 / 10, 4 / 5, 8 / 9, 1, 1]
B5 = [35 / 384, 0, 500 / 1113, 125 / 192, -2187 / 6784, 11 / 84, 0]
B4 = [5179 / 57600, 0, 7571 / 16695, 393 / 640, -92097 / 339200, 187 / 2100, 1 / 40]


def rk_step(box, t, y, h, on):
    k = []
    for s in range(7):
        ys = [y[i] + h * sum(A[s][j] * k[j][i] for j in range(s)) for i in range(5)]
        k.append(box.rates(t + C[s] * h, ys, on))
    y5 = [y[i] + h * sum(B5[s] * k[s][i] for s in range(7)) for i in range(5)]
    err = max(abs(h * sum((B5[s] - B4[s]) * k[s][i] for s in range(7))) for i in range(5))
    return y5, err


def switched(box, y, on):
    """The thermostat's state after y: on below 0 C, off above the band."""
    if box.gain > 0.0:
        return on
    if not on and y[3] < 0.0:
        return True
    if on and y[3] > box.band:
        return False
    return on


def crossing(box, on):
    return box.band if on else 0.0


def integrate(box, t0, t1, y, on, tol=1e-9):
    """From t0 to t1 (inside one piece of the load table and of the pulse),
    switch located."""
    box.pulsing = pulse_on(0.5 * (t0 + t1))
    t, h = t0, min(30.0, t1 - t0)
    while t < t1 - 1e-12:
        h = min(h, t1 - t)
        y_new, err = rk_step(box, t, y, h, on)
        if err > tol:
            h *= max(0.2, 0.9 * (tol / err) ** 0.2)
            continue
        if switched(box, y_new, on) != on:
            # Cut the step back to the crossing: bisection on its length.
            target = crossing(box, on)
            lo, hi = 0.0, h
            for _ in range(60):
                mid = 0.5 * (lo + hi)
                ym, _ = rk_step(box, t, y, mid, on)
                if (ym[3] - target) * (y[3] - target) > 0.0:
                    lo = mid
                else:
                    hi = mid
            y, _ = rk_step(box, t, y, hi, on)
            t += hi
            on = not on
            h = min(h, 10.0)
            continue
        t += h
        y = y_new
        h *= min(5.0, 0.9 * (tol / max(err, 1e-30)) ** 0.2)
    return y, on


def solve(box, start, t_end, outint=300.0, y0=None, on=False):
    """Outputs {time: node temperatures} every outint from start to t_end;
    the end state (y, on)."""
    y = list(y0) if y0 else [20.0] * 5
    box.t30 = 20.0
    marks = set()
    k = 0
    while start + k * outint <= t_end + 1e-9:
        marks.add(start + k * outint)
        k += 1
    n = 0
    while n * PERIOD <= t_end:
        for c in TIMES:
            tc = n * PERIOD + c
            if start < tc < t_end:
                marks.add(tc)
        n += 1
    n = 0
    while box.pulse and n * PULSE_PERIOD <= t_end:
        marks.update(tc for tc in (n * PULSE_PERIOD + PULSE_ON, n * PULSE_PERIOD + PULSE_OFF) if start < tc < t_end)
        n += 1
    marks.add(t_end)
    marks = sorted(marks)
    out = {}
    t = marks[0]
    out[t] = box.all_nodes(t, y)
    for m in marks[1:]:
        y, on = integrate(box, t, m, y, on)
        t = m
        if abs((t - start) / outint - round((t - start) / outint)) < 1e-9:
            out[t] = box.all_nodes(t, y)
    return out, (y, on)


def periodic(box, tol=1e-9, limit=200):
    """The periodic orbit: the orbit repeated from 20 C until it ends where it
    started; its outputs from 0 to PERIOD."""
    y, on = [20.0] * 5, False
    for _ in range(limit):
        _, (y_end, on_end) = solve(box, 0.0, PERIOD, y0=y, on=on)
        change = max(abs(a - b) for a, b in zip(y_end, y))
        y, on = y_end, on_end
        if change < tol:
            break
    else:
        raise RuntimeError(f"the reference's orbit still changes by {change} K after {limit} orbits")
    out, _ = solve(box, 0.0, PERIOD, y0=y, on=on)
    return out
