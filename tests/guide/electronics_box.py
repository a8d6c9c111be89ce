#!/usr/bin/env python3
"""Builds the electronics box EBOX of docs/user-guide.md's sections 8.6 and
8.7 as printed, outside the source tree, runs it under every solver and
under SOLCYC at the settings the guide names, and checks every figure the
guide prints for it against box_reference.py (the same equations integrated
here, sharing no code with the runtime).

EBOX's files: model.cpp and blocks.cpp are the guide's fenced blocks whose
info string is "box=NAME"; CMakeLists.txt, model.hpp, write_mdb.cpp and
main.cpp are SLAB's (section 8's "example=NAME" blocks) with "slab" read as
"ebox", as the guide says. They are built optimised against the built tree
(find_package(tnet) with tnet_DIR); ebox_mdb writes EBOX.MDB.

The cases of a table whose first column is titled "Case, the corners left
out" run on EBOX built once more with the lines of model.cpp that describe
event times left out; those of a table titled "Case, the pulse's switches
as event times" on EBOX built once more with the pulse's switches added to
model.cpp as event times (PULSE_EVENTS, which section 8.7 shows).

The guide's figures are the rows of the tables of sections 8.6 and 8.7
whose first cell holds the parameters-file statements of a case, in
backticks (`SOLVER = 4`, `RELXCA = 1E-5`): each such case runs once in a
folder of its own (EBOX.PAR: PARMONLY and one !INITIAL case of those
CHANGE statements) and ends with status 0 and no FATAL ERROR box. The
columns the test reads, by their title:

  error, K        the largest difference from the reference over every
                  output and nodes 1, 2, 3, 10, 11, 20
  MLI layer, K    the same for node 30 alone
  cycles          the cycles SOLCYC ran ("-": none); "N, FAILURE" for a
                  run that ends them with "SOLCYC: Failed to converge
                  within MAXCYC",
                  each of its last five cycles changing the box by more
                  than DTCRIT (0.01 K)

A figure holds when the run is within 10 % or 1E-4 K of it. Every case
names, on one listing line, the solver its SOLVER chooses; each value of
REFUSED ends the run with status 1, a FATAL ERROR box that names it and
END-FAILURE in EBOX.MON. A run with
`CYCLES` is compared with the reference's periodic orbit over its final
orbit, and leaves one TMD file. The MLI layer's errors at the ends of
the ramps into eclipse and out of it that the guide prints hold under
SLFWBK, SLFRWD and SLMODE, and so does the change of each of the last five
cycles of the corners-left-out Gear run that never converges. Each statement that an error falls as a
setting is tightened is checked over three rows (SERIES below): the errors
fall row by row. The guide's statements on SOLCYC with a thermostat, on
what DTCRIT bounds and on a pulse between step ends are checked against
their rows (FAILS_THEN_CONVERGES, DTCRIT_BOUNDS, PULSE_CASES), and so are those on Gear
under a DTMAX far below its step and on a narrow band (GEAR_UNDER_DTMAX,
GEAR_TIGHT, NARROW_BAND, NARROW_WITHOUT_DTMAX: kept together, for they
follow from Gear's choice of order and its probes). The
reference takes the capacitances (C1 ... C20), the thermostat's BAND and
the PULSE that a case changes. The program run without a parameters file (SLCRNC at the
model's own settings) ends with status 0, no message box, and outputs every
300 s from 0 to 16200 s within the guide's figure for `SOLVER = 1`.

With --readme, the README's table of the box's figures per solver
("thermostat box" and "MLI layer", each "default / tightest") is checked
against the same runs: the default is the row `SOLVER = n` (`MLI = 1`,
`SOLVER = n`), the tightest `SOLVER = n`, `DTMAX = 1` (the Gear solvers:
`SOLVER = n`, `RELXCA = 1E-7`, `DTMAX = 1`).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import box_reference as ref
from run_examples import blocks, options

NODES = [1, 2, 3, 10, 11, 20, 30]
BOX_NODES = [1, 2, 3, 10, 11, 20]
# The cases of EBOX built with the orbit table's corners left out of its
# event times (the lines of model.cpp that describe them removed), and with
# the pulse's switches as event times (PULSE_EVENTS added to model.cpp): a
# table whose first column's title holds the build's words runs on it.
LEFT_OUT = "corners left out: "
PULSE_TIMES = "the pulse's switches as event times: "
VARIANTS = {"corners left out": LEFT_OUT, "the pulse's switches as event times": PULSE_TIMES}
PULSE_EVENTS = ('  top.event_array("PULSE_ON", 5, {10.0, 600.0});\n'
                '  top.event_array("PULSE_OFF", 5, {40.0, 600.0});\n')

# The guide's statements that an error falls as a setting is tightened:
# (what falls, the column, the rows' cases in the order of the setting).
SERIES = [
    ("SLCRNC's error with DTMAX", "error, K",
     ["SOLVER = 1", "SOLVER = 1, DTMAX = 10", "SOLVER = 1, DTMAX = 1"]),
    ("SLGEAR's error with DTMAX", "error, K",
     ["SOLVER = 4, RELXCA = 1E-7", "SOLVER = 4, RELXCA = 1E-7, DTMAX = 10", "SOLVER = 4, RELXCA = 1E-7, DTMAX = 1"]),
    ("SLGEAR's error with RELXCA", "error, K",
     ["SOLVER = 4", "SOLVER = 4, RELXCA = 1E-5", "SOLVER = 4, RELXCA = 1E-7"]),
    ("SLFWBK's error with DTMAX", "error, K",
     ["SOLVER = 2", "SOLVER = 2, DTMAX = 10", "SOLVER = 2, DTMAX = 1"]),
    ("SLFRWD's error with DTMAX", "error, K",
     ["SOLVER = 3", "SOLVER = 3, DTMAX = 10", "SOLVER = 3, DTMAX = 1"]),
    ("SLGRDJ's error with DTMAX", "error, K",
     ["SOLVER = 5, RELXCA = 1E-7", "SOLVER = 5, RELXCA = 1E-7, DTMAX = 10", "SOLVER = 5, RELXCA = 1E-7, DTMAX = 1"]),
    ("SLMODE's error with DTMAX", "error, K",
     ["SOLVER = 6", "SOLVER = 6, DTMAX = 10", "SOLVER = 6, DTMAX = 1"]),
    ("SLGEAR's error with RELXCA, the heater off", "error, K",
     ["HEATER = 0, SOLVER = 4", "HEATER = 0, SOLVER = 4, RELXCA = 1E-5", "HEATER = 0, SOLVER = 4, RELXCA = 1E-7"]),
    ("SLFWBK's MLI layer with DTMAX", "MLI layer, K",
     ["MLI = 1, SOLVER = 2", "MLI = 1, SOLVER = 2, DTMAX = 5", "MLI = 1, SOLVER = 2, DTMAX = 1"]),
    ("SLFRWD's MLI layer with DTMAX", "MLI layer, K",
     ["MLI = 1, SOLVER = 3", "MLI = 1, SOLVER = 3, DTMAX = 5", "MLI = 1, SOLVER = 3, DTMAX = 1"]),
    ("SLMODE's MLI layer with DTMAX", "MLI layer, K",
     ["MLI = 1, SOLVER = 6", "MLI = 1, SOLVER = 6, DTMAX = 5", "MLI = 1, SOLVER = 6, DTMAX = 1"]),
    ("SLCRNC's error with DTMAX, a narrow band", "error, K",
     ["BAND = 1, SOLVER = 1, DTMAX = 20", "BAND = 1, SOLVER = 1, DTMAX = 5", "BAND = 1, SOLVER = 1, DTMAX = 1"]),
]

# ---------------------------------------------------------------------------
# Gear under a DTMAX far below its own step, and a narrow band under Gear.
# These rows follow from the Gear solvers' choice of order at a step that
# DTMAX holds; where that choice or their probes change, measure them again
# here and in the guide's passages "Gear under a DTMAX far below its own
# step" and "A thermostat with a narrow band".
#
# The heater off at RELXCA 1E-7, DTMAX from undefined to 0.5 s: no setting's
# error more than GEAR_RISE times the looser one's before it plus
# GEAR_RISE_SLACK K. At RELXCA 1E-9, with DTMAX 1 s or without: within
# GEAR_TIGHT_LIMIT.
GEAR_UNDER_DTMAX = ["HEATER = 0, SOLVER = 4, RELXCA = 1E-7"] + [
    f"HEATER = 0, SOLVER = 4, RELXCA = 1E-7, DTMAX = {dtmax}" for dtmax in ("10", "5", "2", "1", "0.5")]
GEAR_RISE, GEAR_RISE_SLACK = 1.5, 1e-5
GEAR_TIGHT = ["HEATER = 0, SOLVER = 4, RELXCA = 1E-9", "HEATER = 0, SOLVER = 4, RELXCA = 1E-9, DTMAX = 1"]
GEAR_TIGHT_LIMIT = 1e-5
# A narrow band: the Gear solver's error at each DTMAX at most NARROW_RATIO
# times SLCRNC's at the same DTMAX, and falling with it; without DTMAX, at
# RELXCA 1E-3 and 1E-7, more than SLCRNC's at its own steps.
NARROW_BAND = [("BAND = 1, SOLVER = 4, DTMAX = 20", "BAND = 1, SOLVER = 1, DTMAX = 20"),
               ("BAND = 1, SOLVER = 4, DTMAX = 5", "BAND = 1, SOLVER = 1, DTMAX = 5"),
               ("BAND = 1, SOLVER = 4, DTMAX = 1", "BAND = 1, SOLVER = 1, DTMAX = 1")]
NARROW_RATIO = 1.5
NARROW_WITHOUT_DTMAX = (["BAND = 1, SOLVER = 4", "BAND = 1, SOLVER = 4, RELXCA = 1E-7"], "BAND = 1, SOLVER = 1")
SERIES.append(("SLGEAR's error with DTMAX, a narrow band", "error, K", [gear for gear, _ in NARROW_BAND]))


def check_gear_statements(measured, problems):
    """The guide's statements on Gear under a DTMAX far below its step and
    on a narrow band under Gear, against the runs."""
    errors = [measured[key]["error, K"] for key in GEAR_UNDER_DTMAX]
    rises = [(looser, tighter) for looser, tighter in zip(errors, errors[1:])
             if not tighter <= GEAR_RISE * looser + GEAR_RISE_SLACK]
    if rises:
        problems.append(f"Gear at RELXCA 1E-7, the heater off, DTMAX undefined / 10 / 5 / 2 / 1 / 0.5 s: {errors} K; "
                        f"rises more than {GEAR_RISE} times plus {GEAR_RISE_SLACK} K: {rises}")
    else:
        print("ok   Gear at RELXCA 1E-7, the heater off, DTMAX undefined / 10 / 5 / 2 / 1 / 0.5 s: "
              + " / ".join(f"{e:.3g}" for e in errors) + " K, no rise")
    tight = [measured[key]["error, K"] for key in GEAR_TIGHT]
    if not all(e <= GEAR_TIGHT_LIMIT for e in tight):
        problems.append(f"{GEAR_TIGHT}: {tight} K, not all within {GEAR_TIGHT_LIMIT} K")
    else:
        print("ok   Gear at RELXCA 1E-9, without DTMAX and with 1 s: " + " / ".join(f"{e:.3g}" for e in tight)
              + f" K, within {GEAR_TIGHT_LIMIT} K")
    for gear, crank in NARROW_BAND:
        if not measured[gear]["error, K"] <= NARROW_RATIO * measured[crank]["error, K"]:
            problems.append(f"{gear}: {measured[gear]['error, K']} K, more than {NARROW_RATIO} times {crank}'s "
                            f"{measured[crank]['error, K']} K")
        else:
            print(f"ok   {gear}: {measured[gear]['error, K']:.3g} K, {crank}: {measured[crank]['error, K']:.3g} K")
    gears, crank = NARROW_WITHOUT_DTMAX
    for gear in gears:
        if not measured[gear]["error, K"] > measured[crank]["error, K"]:
            problems.append(f"{gear}: {measured[gear]['error, K']} K, not more than {crank}'s "
                            f"{measured[crank]['error, K']} K")
        else:
            print(f"ok   {gear}: {measured[gear]['error, K']:.3g} K, more than {crank}'s "
                  f"{measured[crank]['error, K']:.3g} K")
# ---------------------------------------------------------------------------


# The guide's statements on SOLCYC with a thermostat: (the case that ends
# in the FAILURE, the case at a shorter DTMAX that converges).
FAILS_THEN_CONVERGES = [("C10 = 1000, SOLVER = 1, CYCLES = 200, DTMAX = 10",
                         "C10 = 1000, SOLVER = 1, CYCLES = 200, DTMAX = 1")]
# What DTCRIT bounds: (the case converged more than DTCRIT from its periodic
# orbit, about r / (1 - r) times its last change; the case with DTCRIT that
# much smaller, within 0.01 K).
DTCRIT_BOUNDS = ("HEATER = 0, C20 = 60000, SOLVER = 1, CYCLES = 200, DTMAX = 10",
                 "HEATER = 0, C20 = 60000, SOLVER = 1, CYCLES = 200, DTMAX = 10, DTCRIT = 0.0017")
# A pulse on board 3 between step ends: (case, lost) - lost, more than half
# of the pulse's effect on the box (the reference with and without it) is
# missing from the run; kept, less than a tenth.
PULSE_CASES = [("HEATER = 0, PULSE = 100, SOLVER = 1", True),
               ("HEATER = 0, PULSE = 100, SOLVER = 4", True),
               ("HEATER = 0, PULSE = 100, SOLVER = 4, RELXCA = 1E-5", True),
               ("HEATER = 0, PULSE = 100, SOLVER = 1, DTMAX = 10", False),
               ("HEATER = 0, PULSE = 100, SOLVER = 4, DTMAX = 3", False),
               (PULSE_TIMES + "HEATER = 0, PULSE = 100, SOLVER = 1", False),
               (PULSE_TIMES + "HEATER = 0, PULSE = 100, SOLVER = 4, RELXCA = 1E-5", False)]


def sections(guide):
    """The text of sections 8.6 and 8.7."""
    text = open(guide, encoding="utf-8").read()
    start = text.find("\n### 8.6 ")
    if start < 0:
        sys.exit(f"{guide}: no section 8.6")
    end = re.search(r"\n## |\n### (?!8\.7 )", text[start + 1:])
    return text[start:] if end is None else text[start:start + 1 + end.start()]


def case_key(cell):
    """'`SOLVER = 4`, `RELXCA = 1E-5`' -> 'SOLVER = 4, RELXCA = 1E-5'; None
    for a cell that is not a list of statements."""
    items = re.findall(r"`([A-Z][A-Z0-9_]*)\s*=\s*([^`]+?)`", cell)
    if not items or re.sub(r"`[^`]*`|[,\s]", "", cell):
        return None
    return ", ".join(f"{n} = {v.strip()}" for n, v in items)


def table_rows(text):
    """{case: {column title: cell}} of every table row whose first cell is a
    case; the cases of a table whose first title names the corners left
    out run on LEFT_OUT's build, and so for each of VARIANTS."""
    rows, titles = {}, None
    for line in text.splitlines():
        if not line.startswith("|"):
            titles = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if titles is None:
            titles = cells
            continue
        key = case_key(cells[0])
        if key is None:
            continue
        key = "".join(prefix for words, prefix in VARIANTS.items() if words in titles[0]) + key
        if key in rows:
            sys.exit(f"the case {key} is in two rows")
        rows[key] = dict(zip(titles[1:], cells[1:]))
    return rows


def variant(key):
    """The build a case runs on: "" (EBOX as printed) or one of VARIANTS."""
    return next((prefix for prefix in VARIANTS.values() if key and key.startswith(prefix)), "")


def statements(key):
    return [item.strip() for item in key.removeprefix(variant(key)).split(",")]


def constants(key):
    return {s.split("=")[0].strip(): float(s.split("=")[1]) for s in statements(key)}


def outputs(listing):
    found = {}
    for t, temps in re.findall(r"^ EBOX TIME (\S+) T ((?:\S+ ){6}\S+) HEATER \S+$", listing, re.M):
        found[float(t)] = dict(zip(NODES, (float(v) for v in temps.split())))
    return found


class Runs:
    def __init__(self, builds, work):
        """builds: {"" or a prefix of VARIANTS: (the build's folder, its EBOX.MDB)}."""
        self.builds, self.work, self.references = builds, work, {}

    def reference(self, c):
        """The reference for the case's constants: the capacitances it
        changes (C1 ... C20), the heater, its band, the MLI layer, the pulse;
        its periodic orbit under CYCLES."""
        caps = tuple((n, c[f"C{n}"]) for n in ref.CAPS if f"C{n}" in c)
        kind = (c.get("HEATER", 25.0), c.get("GAIN", 0.0), c.get("MLI", 0.0) > 0.0, caps, c.get("BAND", 5.0),
                c.get("PULSE", 0.0), c.get("CYCLES", 0.0) > 0.0)
        if kind not in self.references:
            box = ref.Box(heater=kind[0], gain=kind[1], mli=kind[2], caps=dict(caps), band=kind[4], pulse=kind[5])
            self.references[kind] = ref.periodic(box) if kind[6] else ref.solve(box, 0.0, 16200.0)[0]
        return self.references[kind]

    def run(self, key):
        """The case's listing, status and files; its errors and cycles."""
        folder = tempfile.mkdtemp(dir=self.work)
        build, mdb = self.builds[variant(key)]
        shutil.copy(mdb, folder)
        if key is not None:
            with open(os.path.join(folder, "EBOX.PAR"), "w") as f:
                f.write("$PARAMETERS, PARMONLY\n!INITIAL\n" + "".join(f"CHANGE {s}\n" for s in statements(key)))
        r = subprocess.run([os.path.join(build, "ebox_program")], cwd=folder, capture_output=True, text=True,
                           timeout=600, stdin=subprocess.DEVNULL)
        result = {"status": r.returncode, "listing": r.stdout, "files": sorted(os.listdir(folder))}
        cycles = re.findall(r"SOLCYC cycle number:\s*(\d+)", r.stdout)
        result["cycles"] = int(cycles[-1]) if cycles else 0
        result["failed"] = "SOLCYC: Failed to converge within MAXCYC" in r.stdout
        result["deltas"] = [float(v) for v in re.findall(r"Max delta T =\s*(\S+)", r.stdout)]
        result["solvers"] = re.findall(r"^ EBOX SOLVER (\S+)$", r.stdout, re.M)
        mon = os.path.join(folder, "EBOX.MON")
        result["end"] = open(mon).read().splitlines()[-1].split(",")[-1] if os.path.exists(mon) else None
        return result

    def errors(self, key, result):
        c = constants(key) if key else {}
        reference = self.reference(c)
        got = outputs(result["listing"])
        if sorted(got) != sorted(reference):
            return None, None, f"output times {sorted(got)[:3]} ... ({len(got)}), the reference's {len(reference)}"
        box = max(abs(got[t][n] - reference[t][n]) for t in reference for n in BOX_NODES)
        mli = max(abs(got[t][30] - reference[t][30]) for t in reference) if c.get("MLI", 0.0) > 0.0 else None
        return box, mli, ""


SOLVERS = {"SLCRNC": 1, "SLFWBK": 2, "SLFRWD": 3, "SLGEAR": 4, "SLGRDJ": 5, "SLMODE": 6}
SOLVER_NAMES = sorted(SOLVERS, key=SOLVERS.get)

# Values of the constants that choose what EBOX runs outside those its
# model.cpp lists: each run ends at EXECUTION's start with a FATAL ERROR
# that names the constant and its value, status 1 and END-FAILURE.
REFUSED = ["SOLVER = 0", "SOLVER = 7", "THERMOSTAT = 3", "MLI = 2", "CYCLES = -1"]


def readme_figures(readme):
    """[(solver, column, setting, printed figure, the case that measures it)]
    of the README's table of the box."""
    found = []
    for line in open(readme, encoding="utf-8"):
        m = re.fullmatch(r"\s*\| `(SL\w+)` \| (\S+) / (\S+) \| (\S+) / (\S+) \|\s*", line)
        if not m or m.group(1) not in SOLVERS:
            continue
        n = SOLVERS[m.group(1)]
        tight = f"SOLVER = {n}, RELXCA = 1E-7, DTMAX = 1" if n in (4, 5) else f"SOLVER = {n}, DTMAX = 1"
        for (column, prefix), (default, tightest) in zip(
                ((("error, K", ""), ("MLI layer, K", "MLI = 1, "))), ((m.group(2), m.group(3)), (m.group(4), m.group(5)))):
            found.append((m.group(1), column, "default", float(default), f"{prefix}SOLVER = {n}"))
            found.append((m.group(1), column, "tightest", float(tightest), prefix + tight))
    return found


def ramp_errors(runs, key, result):
    """The MLI layer's largest error at the ends of the ramps into eclipse
    (3600 s in each orbit) and out of it (5100 s)."""
    reference, got = runs.reference(constants(key)), outputs(result["listing"])

    def at(phase):
        return max(abs(got[t][30] - reference[t][30]) for t in reference if t % ref.PERIOD == phase)

    return at(3600.0), at(5100.0)


def figure_holds(measured, printed):
    return measured == measured and (abs(measured - printed) <= 0.1 * printed or abs(measured - printed) <= 1e-4)


def without_corners(model):
    """model.cpp with the lines that describe event times (and a for line
    whose body such a line is) left out."""
    lines, kept = model.splitlines(keepends=True), []
    for line in lines:
        if "event_array(" in line:
            if kept and kept[-1].lstrip().startswith("for (") and not kept[-1].rstrip().endswith("{"):
                kept.pop()
            continue
        kept.append(line)
    if len(kept) == len(lines):
        sys.exit("the guide's model.cpp describes no event times")
    return "".join(kept)


def build_variant(files, name, work, tnet_dir, problems):
    """EBOX from FILES built in WORK/NAME; (the build, its EBOX.MDB)."""
    source = os.path.join(work, name)
    os.mkdir(source)
    for file, text in files.items():
        with open(os.path.join(source, file), "w") as f:
            f.write(text)
    build = os.path.join(work, "build-" + name)
    for what, command in (("configuring", ["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                                           f"-Dtnet_DIR={tnet_dir}"]),
                          ("building", ["cmake", "--build", build, "-j4"])):
        r = subprocess.run(command, capture_output=True, text=True, timeout=900, stdin=subprocess.DEVNULL)
        if r.returncode != 0:
            problems.append(f"{what} {name} fails:\n{r.stdout[-3000:]}\n{r.stderr[-3000:]}")
            return None
    folder = os.path.join(work, "mdb-" + name)
    os.mkdir(folder)
    r = subprocess.run([os.path.join(build, "ebox_mdb")], cwd=folder, capture_output=True, text=True, timeout=60)
    if r.returncode != 0 or not os.path.exists(os.path.join(folder, "EBOX.MDB")):
        problems.append(f"{name}: ebox_mdb ends with {r.returncode}: {r.stderr}")
        return None
    return build, os.path.join(folder, "EBOX.MDB")


def build_box(guide, work, tnet_dir, problems):
    """{"": EBOX as printed, LEFT_OUT: EBOX without the corners' event
    times, PULSE_TIMES: EBOX with the pulse's switches as event times}, each
    (the build, its EBOX.MDB); None when a build fails."""
    found = blocks(guide)
    slab = {options(info, {"example"})["example"][0]: text for lang, info, text, _ in found
            if info.startswith("example=")}
    box = {options(info, {"box"})["box"][0]: text for lang, info, text, _ in found if info.startswith("box=")}
    if sorted(box) != ["blocks.cpp", "model.cpp"]:
        sys.exit(f"{guide}: EBOX's printed files are {sorted(box)}, not blocks.cpp and model.cpp")
    for name in ("CMakeLists.txt", "model.hpp", "write_mdb.cpp", "main.cpp"):
        box[name] = slab[name].replace("slab", "ebox").replace("SLAB", "EBOX")
    printed = build_variant(box, "ebox", work, tnet_dir, problems)
    left_out = printed and build_variant(dict(box, **{"model.cpp": without_corners(box["model.cpp"])}),
                                         "ebox-corners-left-out", work, tnet_dir, problems)
    anchor = '  top.real_const("HEATER"'
    if anchor not in box["model.cpp"]:
        sys.exit(f"{guide}: EBOX's model.cpp holds no {anchor!r}")
    if "".join(f"    {line.strip()}\n" for line in PULSE_EVENTS.splitlines()) not in sections(guide):
        sys.exit(f"{guide}: section 8.7 does not show the pulse's event times as the test adds them:\n{PULSE_EVENTS}")
    pulse_times = left_out and build_variant(
        dict(box, **{"model.cpp": box["model.cpp"].replace(anchor, PULSE_EVENTS + anchor)}),
        "ebox-pulse-times", work, tnet_dir, problems)
    return {"": printed, LEFT_OUT: left_out, PULSE_TIMES: pulse_times} if pulse_times else None


def check_statements(text, runs, results, measured, problems):
    """The guide's statements on a thermostat under SOLCYC, on what DTCRIT
    bounds and on a pulse between step ends, against the runs."""
    for failing, converging in FAILS_THEN_CONVERGES:
        if not (results[failing]["failed"] and not results[converging]["failed"]):
            problems.append(f"{failing} fails: {results[failing]['failed']}; {converging} converges: "
                            f"{not results[converging]['failed']}")
        else:
            print(f"ok   SOLCYC with the thermostat fails at {failing}, converges at the shorter DTMAX")
    loose, tight = DTCRIT_BOUNDS
    deltas, error = results[loose]["deltas"], measured[loose]["error, K"]
    m = re.search(r"the cycles contract by (\S+) \((\S+) K, then (\S+) K\)", text)
    if len(deltas) < 2 or error is None or not m:
        problems.append(f"{loose}: changes {deltas}, error {error}; the guide's r and last changes: {m}")
    else:
        r = deltas[-1] / deltas[-2]
        bound = r / (1.0 - r) * deltas[-1]
        said = [float(v) for v in m.groups()]
        if not (error > 0.01 and abs(error - bound) <= 0.3 * bound):
            problems.append(f"{loose}: {error} K from the periodic orbit, r {r}, r / (1 - r) times the last change "
                            f"{bound} K")
        elif not all(figure_holds(got, printed) for got, printed in zip((r, deltas[-2], deltas[-1]), said)):
            problems.append(f"{loose}: r and the last two changes are {r}, {deltas[-2:]}; the guide says {said}")
        elif not measured[tight]["error, K"] <= 0.01:
            problems.append(f"{tight}: {measured[tight]['error, K']} K from the periodic orbit, more than 0.01 K")
        else:
            print(f"ok   {loose}: {error:.3g} K off, r {r:.3g}, r / (1 - r) times the last change {bound:.3g} K; "
                  f"with DTCRIT r / (1 - r) times smaller {measured[tight]['error, K']:.3g} K")
    effect = None
    for key, lost in PULSE_CASES:
        if effect is None:
            c = constants(key)
            with_pulse, without = runs.reference(c), runs.reference(dict(c, PULSE=0.0))
            effect = max(abs(with_pulse[t][n] - without[t][n]) for t in with_pulse for n in BOX_NODES)
            m = re.search(r"the pulse warms the box by up to (\S+) K", text)
            if not m or not figure_holds(effect, float(m.group(1))):
                problems.append(f"the pulse warms the box by up to {effect} K, the guide says "
                                f"{m.group(1) if m else 'nothing'}")
        error = measured[key]["error, K"]
        if error is None or (error <= 0.5 * effect if lost else error >= 0.1 * effect):
            problems.append(f"{key}: {error} K off, the pulse's effect {effect} K: not "
                            + ("more than half lost" if lost else "kept to a tenth"))
        else:
            print(f"ok   {key}: {error:.3g} K off, the pulse's effect {effect:.3g} K: "
                  + ("more than half lost" if lost else "kept"))


def check_case(key, cells, result, box, mli, why, problems):
    """The row's figures against the run; the line the test prints for it."""
    if result["status"] != 0 or "@@@@  FATAL ERROR" in result["listing"]:
        problems.append(f"{key}: status {result['status']}\n{result['listing'][-2000:]}")
        return f"{key}: status {result['status']}"
    if why:
        problems.append(f"{key}: {why}")
        return f"{key}: {why}"
    if "@@@@  FAILURE" in result["listing"] and not result["failed"]:
        problems.append(f"{key}: the listing holds a FAILURE box")
    solver = SOLVER_NAMES[int(constants(key).get("SOLVER", 1)) - 1]
    if result["solvers"] != [solver]:
        problems.append(f"{key}: the listing names the solvers {result['solvers']}, not {solver} on one line")
    shown = [f"error {box:.3g} K"] + ([f"MLI layer {mli:.3g} K"] if mli is not None else [])
    for title, cell in cells.items():
        if title == "error, K" or title == "MLI layer, K":
            measured = box if title == "error, K" else mli
            try:
                printed = float(cell)
            except ValueError:
                problems.append(f"{key}: the guide's {title} {cell!r} is not a number")
                continue
            if measured is None or not figure_holds(measured, printed):
                problems.append(f"{key}: the guide prints {title} {printed}, the run gives {measured}")
        elif title == "cycles":
            if cell == "-":  # a run without SOLCYC
                if result["cycles"] != 0:
                    problems.append(f"{key}: the guide prints no cycles, the run ran {result['cycles']}")
                continue
            m = re.fullmatch(r"(\d+)(, FAILURE)?", cell)
            if not m:
                problems.append(f"{key}: the guide's cycles {cell!r} are not 'N', 'N, FAILURE' or '-'")
                continue
            if int(m.group(1)) != result["cycles"] or bool(m.group(2)) != result["failed"]:
                problems.append(f"{key}: the guide prints {cell} cycles, the run ran {result['cycles']}"
                                f"{' and failed' if result['failed'] else ''}")
            # A run that never converged: its last five cycles each changed
            # the box by more than DTCRIT, as the guide says.
            dtcrit = constants(key).get("DTCRIT", 0.01)
            if m.group(2) and not (len(result["deltas"]) >= 5 and min(result["deltas"][-5:]) > dtcrit):
                problems.append(f"{key}: the last cycles' changes are {result['deltas'][-5:]}, not all above "
                                f"{dtcrit} K")
        else:
            problems.append(f"{key}: the column {title!r} is none the test reads")
    if constants(key).get("CYCLES", 0.0) > 0.0:
        tmd = [f for f in result["files"] if f.startswith("EBOX.TMD")]
        if tmd != ["EBOX.TMD"]:
            problems.append(f"{key}: the run under SOLCYC leaves {tmd}, not the final orbit's EBOX.TMD alone")
        shown.append(f"{result['cycles']} cycles{' (FAILURE)' if result['failed'] else ''}, last changes "
                     + ", ".join(f"{d:.3g}" for d in result["deltas"][-3:]) + " K")
    return f"{key}: " + ", ".join(shown)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--guide", required=True)
    p.add_argument("--tnet-dir", required=True, help="the built tree whose tnetConfig.cmake is used")
    p.add_argument("--jobs", type=int, default=3)
    p.add_argument("--readme", help="README.md, whose table of the box's figures is checked too")
    a = p.parse_args()

    rows = table_rows(sections(a.guide))
    for what, column, keys in SERIES:
        for key in keys:
            if key not in rows or column not in rows[key]:
                sys.exit(f"{a.guide}: no row {key!r} with a column {column!r} ({what})")
    for key in ([k for pair in FAILS_THEN_CONVERGES for k in pair] + list(DTCRIT_BOUNDS) + [k for k, _ in PULSE_CASES]
                + GEAR_UNDER_DTMAX + GEAR_TIGHT + [k for pair in NARROW_BAND for k in pair]
                + NARROW_WITHOUT_DTMAX[0] + [NARROW_WITHOUT_DTMAX[1]]):
        if key not in rows:
            sys.exit(f"{a.guide}: no row {key!r}, of which the guide's text speaks")
    readme = readme_figures(a.readme) if a.readme else []
    if a.readme and sorted({solver for solver, *_ in readme}) != sorted(SOLVERS):
        sys.exit(f"{a.readme}: the box's table names the solvers {sorted({s for s, *_ in readme})}")
    for solver, column, setting, printed, key in readme:
        if key not in rows:
            sys.exit(f"{a.readme}: {solver}'s {setting} figure has no case {key!r} in the guide's tables")
    problems = []
    with tempfile.TemporaryDirectory() as work:
        builds = build_box(a.guide, work, a.tnet_dir, problems)
        if builds is None:
            print("FAIL EBOX built outside the tree\n  " + "\n  ".join(problems))
            sys.exit(1)
        runs = Runs(builds, work)
        keys = [None] + sorted(rows) + REFUSED
        with ThreadPoolExecutor(a.jobs) as pool:
            results = dict(zip(keys, pool.map(runs.run, keys)))
        measured = {}
        # The program as printed, without a parameters file.
        plain = results.pop(None)
        box, _, why = runs.errors(None, plain)
        if plain["status"] != 0 or "@@@@" in plain["listing"] or why:
            problems.append(f"EBOX as printed: status {plain['status']}, {why}\n{plain['listing'][-2000:]}")
        elif "SOLVER = 1" in rows and not box <= float(rows["SOLVER = 1"]["error, K"]) * 1.1 + 1e-9:
            problems.append(f"EBOX as printed is {box} K off, more than the guide's figure for SLCRNC")
        else:
            print(f"ok   EBOX as printed (SLCRNC, DTIMEI 60, RELXCA 1E-3): error {box:.3g} K")
        for key in REFUSED:
            r = results[key]
            flat = re.sub(r"\s+", " ", " ".join(line[1:] for line in r["listing"].splitlines() if line.startswith("@")))
            if r["status"] != 1 or "@@@ FATAL ERROR" not in flat or key not in flat or r["end"] != "END-FAILURE":
                problems.append(f"{key}: status {r['status']}, progress file's end {r['end']}, the listing's end:\n"
                                f"{r['listing'][-1500:]}")
            else:
                print(f"ok   {key}: status 1, a FATAL ERROR box naming it, END-FAILURE")
        for key in sorted(rows):
            box, mli, why = runs.errors(key, results[key])
            measured[key] = {"error, K": box, "MLI layer, K": mli}
            before = len(problems)
            line = check_case(key, rows[key], results[key], box, mli, why, problems)
            print(("ok   " if len(problems) == before else "FAIL ") + line)
        # Where the MLI layer's error lies under the solvers that balance it
        # for the step's middle.
        m = re.search(r"(\S+) K off at the end of the ramp\s+into eclipse in each orbit, (\S+) K\s+at the end of "
                      r"the ramp out of it", sections(a.guide))
        if not m:
            problems.append("the guide says nothing of the MLI layer's error at the ends of the ramps")
        else:
            for n in (2, 3, 6):
                key = f"MLI = 1, SOLVER = {n}"
                if key not in results or runs.errors(key, results[key])[2]:
                    problems.append(f"no run {key} with the reference's output times")
                    continue
                into, out = ramp_errors(runs, key, results[key])
                if not (figure_holds(into, float(m.group(1))) and figure_holds(out, float(m.group(2)))):
                    problems.append(f"{key}: the MLI layer is {into} and {out} K off at the ends of the ramps, the "
                                    f"guide says {m.group(1)} and {m.group(2)} K")
                else:
                    print(f"ok   {key}: the MLI layer {into:.3g} K off at the end of the ramp into eclipse, "
                          f"{out:.3g} K out of it")
        # The change of each of the last cycles of the corners-left-out
        # Gear run that never converges, as the guide prints it.
        m = re.search(r"each of its last five cycles\s+changing the box by\s+(\S+) K", sections(a.guide))
        key = LEFT_OUT + "SOLVER = 4, CYCLES = 200"
        if not m or key not in results:
            problems.append(f"the guide gives no change of the last cycles of {key}")
        else:
            last = results[key]["deltas"][-5:]
            if len(last) < 5 or not all(figure_holds(d, float(m.group(1))) for d in last):
                problems.append(f"{key}: the last cycles change the box by {last}, the guide says {m.group(1)} K each")
            else:
                print(f"ok   {key}: each of the last five cycles changes the box by " +
                      ", ".join(f"{d:.3g}" for d in last) + " K")
        for solver, column, setting, printed, key in readme:
            got = measured[key][column]
            if got is None or not figure_holds(got, printed):
                problems.append(f"README: {solver}'s {column} at the {setting} setting is {printed}, the run ({key}) "
                                f"gives {got}")
        if readme:
            print(f"ok   the README's {len(readme)} figures of the box" if not any(
                p.startswith("README") for p in problems) else "FAIL the README's figures of the box")
        check_statements(sections(a.guide), runs, results, measured, problems)
        check_gear_statements(measured, problems)
        for what, column, keys in SERIES:
            values = [measured[k][column] for k in keys]
            if any(v is None for v in values) or not all(x > y for x, y in zip(values, values[1:])):
                problems.append(f"{what} does not fall: {values}")
            else:
                print(f"ok   {what} falls: " + " / ".join(f"{v:.3g}" for v in values) + " K")
    if problems:
        print("FAIL the electronics box of sections 8.6 and 8.7\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("ok   the electronics box of sections 8.6 and 8.7")


if __name__ == "__main__":
    main()
