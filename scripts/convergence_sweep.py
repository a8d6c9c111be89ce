#!/usr/bin/env python3
"""The convergence check of test_convergence over models generated from seeds.

Each model (3 to 12 nodes; massless nodes and ties, radiation, laws of
conductance and capacitance, phase-change bands, capacitance and load steps,
switches by letter and by value, held nodes, periodic loads, mixed) runs under
every transient solver at the three settings of its accuracy control, and
every output is compared with the reference integrated by the program
(tests/unit/convergence/). Prints, per solver and setting, the worst error
and its model, then the rows whose error did not fall by half from the
loosest setting to the tightest (unless below 1E-3 K) and the runs that ended.

    scripts/convergence_sweep.py [--seeds 300] [--first 1] [--jobs 4] [--build build-release]
    scripts/convergence_sweep.py --readme-table
    scripts/convergence_sweep.py --bounds [--write]

--readme-table prints the README's table: each solver's error on the plain
board, the switch board, the conductance law and the radiating box at its
default setting and at its tightest. --bounds runs the test's table and
prints each row's bounds at its loosest and its tightest setting (three
times the error measured, or 1E-5 K where that is larger, rounded up to two
digits); --write puts them into tests/unit/convergence/table_bounds.hpp
(then scripts/format.sh --apply).
The program is built by `cmake --build build-release --target
convergence_sweep`.
"""
import argparse
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README_MODELS = [
    ("PlainBoard", "plain board"),
    ("LinearMassless", "switch board"),
    ("ConductanceLaw", "conductance law"),
    ("RadiationToColdSink", "radiating box"),
]


def program(build):
    path = os.path.join(ROOT, build, "tests", "convergence_sweep")
    if not os.access(path, os.X_OK):
        sys.exit(f"convergence_sweep: {path} not built (cmake --build {build} --target convergence_sweep)")
    return path


def run(exe, args):
    out = subprocess.run([exe] + args, check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split(" ", 7)
        rows.append({"model": f[0], "solver": f[1], "k": int(f[2]) if f[2] != "-" else -1,
                     "setting": f[3], "error": float(f[4]), "time": float(f[5]), "node": int(f[6]),
                     "fatal": f[7] if len(f) > 7 else ""})
    return rows


def fmt(e):
    if math.isinf(e) or math.isnan(e):
        return "inf"
    return f"{e:.2g}" if e >= 1e-3 else f"{e:.1e}"


def readme_table(exe):
    rows = run(exe, ["--table", "--models", ",".join(m for m, _ in README_MODELS)])
    solvers = list(dict.fromkeys(r["solver"] for r in rows))
    err = {(r["model"], r["solver"], r["k"]): r for r in rows}
    head = "| solver: default / tightest setting | " + " | ".join(n for _, n in README_MODELS) + " |"
    print(head)
    print("| --- " * (len(README_MODELS) + 1) + "|")
    for s in solvers:
        loose = err[(README_MODELS[0][0], s, 0)]["setting"]
        tight = err[(README_MODELS[0][0], s, 2)]["setting"]
        name, _, arith = s.partition("_Arith")
        label = f"`{name}`" + (f", `ARITH` {'0.5' if arith == '05' else arith}" if arith else "")
        if s.startswith("SLG"):
            setting = f"`RELXCA` {loose} / {tight}"
        else:
            setting = f"`DTMAX` {loose} / {tight} s"
        cells = [f"{fmt(err[(m, s, 0)]['error'])} / {fmt(err[(m, s, 2)]['error'])}" for m, _ in README_MODELS]
        print(f"| {label}: {setting} | " + " | ".join(cells) + " |")


BOUNDS_FILE = os.path.join(ROOT, "tests", "unit", "convergence", "table_bounds.hpp")


def bound(e):
    """Three times the error, or 1E-5 K, rounded up to two digits."""
    x = max(3.0 * e, 1e-5)
    digit = 10.0 ** (math.floor(math.log10(x)) - 1)
    return math.ceil(x / digit * (1 - 1e-12)) * digit


def bounds(exe, jobs, write):
    models = subprocess.run([exe, "--list"], check=True, capture_output=True, text=True).stdout.split()
    rows = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for part in pool.map(lambda m: run(exe, ["--table", "--models", m]), models):
            rows.extend(part)
    err = {}
    for r in rows:
        err.setdefault(f"{r['model']}_{r['solver']}", {})[r["k"]] = r["error"]
    lines = []
    for name, e in err.items():
        if math.isinf(e[0]) or math.isinf(e[2]):
            print(f"{name}: a run ended or printed no number ({e[0]:g} / {e[2]:g} K); no bound", file=sys.stderr)
            continue
        lines.append(f'      {{"{name}", {{{bound(e[0]):.2g}, {bound(e[2]):.2g}}}}},  // {e[0]:.3g} / {e[2]:.3g} K')
    if not write:
        print("\n".join(lines))
        return
    text = open(BOUNDS_FILE).read()
    head, rest = text.split("      // BOUNDS BEGIN\n")
    _, tail = rest.split("      // BOUNDS END\n")
    with open(BOUNDS_FILE, "w") as f:
        f.write(head + "      // BOUNDS BEGIN\n" + "\n".join(lines) + "\n      // BOUNDS END\n" + tail)
    print(f"{len(lines)} rows written to {BOUNDS_FILE}")


def sweep(exe, first, count, jobs):
    chunk = max(1, count // (jobs * 4))
    ranges = [(a, min(a + chunk - 1, first + count - 1)) for a in range(first, first + count, chunk)]
    rows = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for part in pool.map(lambda r: run(exe, ["--seeds", str(r[0]), str(r[1])]), ranges):
            rows.extend(part)
    refs = [r for r in rows if r["solver"] == "reference"]
    rows = [r for r in rows if r["solver"] != "reference"]
    models = {r["model"] for r in rows}
    print(f"{len(models)} models, {len(rows)} runs; {len(refs)} references failed")
    for r in refs:
        print(f"  reference of {r['model']}: {r['fatal']}")
    worst = {}
    for r in rows:
        key = (r["solver"], r["k"])
        if key not in worst or r["error"] > worst[key]["error"]:
            worst[key] = r
    print("worst error per solver and setting (K):")
    for s in dict.fromkeys(r["solver"] for r in rows):
        cells = []
        for k in range(3):
            w = worst.get((s, k))
            if w:
                cells.append(f"{w['setting']:>9}: {fmt(w['error']):>7} ({w['model']} at {w['time']:g} s, node {w['node']})")
        print(f"  {s:15} " + "  ".join(cells))
    by_row = {}
    for r in rows:
        by_row.setdefault((r["model"], r["solver"]), {})[r["k"]] = r
    slow = {}
    for (m, s), ks in by_row.items():
        if 0 in ks and 2 in ks:
            e0, e2 = ks[0]["error"], ks[2]["error"]
            if not (e2 <= 0.5 * e0 or max(e0, e2) < 1e-3):
                slow.setdefault(s, []).append((e2, e0, m, ks[2]))
    rows_per_solver = {}
    for (m, s) in by_row:
        rows_per_solver[s] = rows_per_solver.get(s, 0) + 1
    print("rows (model, solver) whose error did not halve from the loosest setting to the tightest,")
    print("the worst few by the error at the tightest:")
    for s in rows_per_solver:
        bad = sorted(slow.get(s, []), key=lambda x: -x[0])
        print(f"  {s:15} {len(bad)} of {rows_per_solver[s]}")
        for e2, e0, m, r in bad[:6]:
            print(f"      {m}: {fmt(e0)} -> {fmt(e2)} K (at {r['time']:g} s, node {r['node']})")
    ended = [r for r in rows if r["fatal"]]
    print(f"{len(ended)} runs ended with a FATAL ERROR:")
    for s in rows_per_solver:
        mine = [r for r in ended if r["solver"] == s]
        if mine:
            print(f"  {s:15} {len(mine)}")
        for r in mine[:4]:
            print(f"      {r['model']} at {r['setting']}: {r['fatal']}")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--seeds", type=int, default=300, help="models generated (default 300)")
    p.add_argument("--first", type=int, default=1, help="first seed (default 1)")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    p.add_argument("--build", default="build-release", help="build tree holding tests/convergence_sweep")
    p.add_argument("--readme-table", action="store_true")
    p.add_argument("--bounds", action="store_true", help="the bounds of the test's rows")
    p.add_argument("--write", action="store_true", help="with --bounds: into table_bounds.hpp")
    a = p.parse_args()
    exe = program(a.build)
    if a.readme_table:
        readme_table(exe)
    elif a.bounds:
        bounds(exe, a.jobs, a.write)
    else:
        sweep(exe, a.first, a.seeds, a.jobs)


if __name__ == "__main__":
    main()
