#!/usr/bin/env python3
"""Builds and runs the model programs of docs/user-guide.md's section 8 as
printed, as a user keeps one: outside the source tree.

Its files are the fenced blocks whose info string is "example=NAME"; each is
written as NAME into a temporary folder, which is configured against the
built tree (find_package(tnet) with tnet_DIR), built, and run in a fresh
folder of its own: the model data file by slab_mdb, then slab_program. The
run must end with status 0 and no message box, with what the guide says of
it: the steady state, 45 C, at time 0 in SLAB.TMD; the cooling,
20 + 25 exp(-t / 500 s) C, at 0, 100 ... 1500 s on the listing and in
SLAB.TMD2; and a progress line at every 10th step of the cooling in
SLAB.MON.

SLAB is then built again with a change each, as a reader makes one:
- POWER changed in model.cpp and the program rebuilt, slab_mdb not run
  again: slab_program refuses the old SLAB.MDB with status 1 and a message
  naming it and slab_mdb, and writes nothing; with the file written again
  it runs the new model;
- its EXECUTION replaced by the guide's SOLCYC form ("variant=EXECTN"): the
  run writes one TMD file, SLAB.TMD, holding the final period alone at
  45.00 C (the OUTPUTS block returns at once in the cycles), after the
  number of cycles the guide gives; and once more without the OUTPUTS
  block's test of OUTIME: SLAB.TMD to SLAB.TMD5, SLAB.TMD ending the first
  cycle at the temperature the guide gives;
- an index past the end of TEMP in VARIABLES1: the run ends with status 1
  and the index error's box names the block ("In operation block
  VARIABLES1", from the OPBLOK that the guide's blocks set);
- a misspelt control constant in the description: slab_mdb and
  slab_program end with status 1 and name it, and no model data file is
  written;
- a conductor to a node that does not exist: slab_mdb ends with status 1,
  names the conductor and writes no model data file;
- an event-time array of three elements (kind 6, outputs): its first two
  are a start time and a repeat interval, the third is not read; in the
  same run VARIABLES1 sets the heater from a table of (time, power) pairs
  with the guide's two lines of INTRP1 (50 W throughout: the slab stays at
  45 C);
- a second node with a capacitance and SLMODE in place of SLCRNC: DTIMEI 5
  and 60 give the same outputs to the last printed digit (SLMODE takes its
  own step).

SLAB is also built and run with its namespace, programs and targets named
as each of the runtime's namespaces (unit, cc, flag, mdir, mdb), as the
guide says a model may be named.

The fluid loop of section 8.5, RADIATOR ("fluid-example=NAME" blocks), is
built the same way and run as printed (FLTNTS in EXECUTION) and once more
with FGENFI in its place: both end with status 0 and no FATAL or ERROR box,
no WARNING that a fluid state was not formed (INITIAL calls FINITS), the
outputs at 0, 400 ... 4000 s, the panels warmed from -50 C, the FLTNTS
run's figures at 4000 s as the guide prints them, and the two solvers within
0.5 K of each other at every output. A conductance of its model.cpp then
changed and the program rebuilt, radiator_program refuses the old
RADIATOR.MDB as slab_program does.
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from run_examples import blocks, options


def run(command, cwd, problems, what):
    r = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=900, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        problems.append(f"{what} fails ({r.returncode}):\n{r.stdout[-3000:]}\n{r.stderr[-3000:]}")
    return r


def check_run(folder, listing, problems):
    if "@@@@" in listing:
        problems.append("the listing holds a message box")
    outputs = [(float(t), float(v)) for t, v in re.findall(r"^ SLAB TIME (\S+) T (\S+)$", listing, re.M)]
    if not outputs or outputs[0][0] != 0.0 or abs(outputs[0][1] - 45.0) > 1e-6:
        problems.append(f"the steady output is {outputs[:1]}, the guide says 45 C at 0 s")
    cooling = outputs[1:]
    if [t for t, _ in cooling] != [100.0 * k for k in range(16)]:
        problems.append(f"the cooling's output times are {[t for t, _ in cooling]}")
    for t, v in cooling:
        exact = 20.0 + 25.0 * math.exp(-t / 500.0)
        if abs(v - exact) > 2e-3:
            problems.append(f"at {t} s the slab is at {v} C, the exact answer {exact} C")
    import h5py
    for name, times in (("SLAB.TMD", [0.0]), ("SLAB.TMD2", [100.0 * k for k in range(16)])):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append(f"no file {name}")
            continue
        with h5py.File(path, "r") as f:
            got = list(f["AnalysisSet1/DataGroup1/times"][()])
        if got != times:
            problems.append(f"{name} holds the times {got}, the guide says {times}")
    mon = open(os.path.join(folder, "SLAB.MON")).read().splitlines()
    if len(mon) < 4 or not mon[-1].endswith(",END-SUCCESS"):
        problems.append(f"the progress file holds {mon}")
    # A line at every 10th step of the transient (10-s steps): the step
    # count and the time agree, from the 10th step (100 s) on.
    steps = [(float(f[2]), int(f[5])) for f in (line.split(",") for line in mon[1:-1])]
    if [n for _, n in steps] != [10 * k for k in range(1, 16)] or any(abs(t - 10.0 * n) > 1e-6 for t, n in steps):
        problems.append(f"the progress lines' times and step counts are {steps}, not every 10th 10-s step")


def replace_function(text, name, definition):
    """TEXT with the definition of `void NAME()` (one line, or up to a "}"
    at the start of a line) replaced by DEFINITION; None without one."""
    m = re.search(r"^void " + name + r"\(\) \{(?:[^\n]*\}\n|.*?^\}\n)", text, re.M | re.S)
    return None if not m else text[:m.start()] + definition + text[m.end():]


def with_statement(text, name, statement):
    """TEXT with STATEMENT added to the end of block NAME's own statements:
    before the line that blanks OPBLOK at its end, where it has one."""
    m = re.search(r"^void " + name + r"\(\) \{(?:[^\n]*\}\n|.*?^\}\n)", text, re.M | re.S)
    if not m:
        return None
    block = m.group(0)
    at = block.rfind('  cc::OPBLOK() = "";')
    if at < 0:
        at = block.rfind("}")
        block = block[:at] + " " + statement + " " + block[at:] if block.count("\n") == 1 else \
            block[:at] + "  " + statement + "\n" + block[at:]
    else:
        block = block[:at] + "  " + statement + "\n" + block[at:]
    return text[:m.start()] + block + text[m.end():]


def tmd_times(path):
    import h5py
    with h5py.File(path, "r") as f:
        return list(f["AnalysisSet1/DataGroup1/times"][()])


def tmd_last_temperature(path, node):
    import h5py
    with h5py.File(path, "r") as f:
        row = list(f["AnalysisSet1/thermalNodes"][:, 0]).index(node)
        names = [n.decode().strip() for n in f["AnalysisSet1/thermalNodesRealAttributes"][()]]
        return float(f["AnalysisSet1/DataGroup1/thermalNodesRealData"][-1, row, names.index("Temperature")])


def check_stale_refused(program, folder, stem, writer, problems, what):
    """PROGRAM run in FOLDER, which holds the model data file written before
    its model.cpp changed: status 1, a message naming the file and WRITER,
    and nothing written beside the file."""
    r = subprocess.run([program], cwd=folder, capture_output=True, text=True, timeout=900,
                       stdin=subprocess.DEVNULL)
    if r.returncode != 1 or f"{stem}.MDB" not in r.stderr or writer not in r.stderr:
        problems.append(f"{what}, the writer not run again: status {r.returncode}, standard error "
                        f"{r.stderr[-800:]!r}, listing {r.stdout[-800:]!r}; the guide says status 1 and a "
                        f"message naming {stem}.MDB and {writer}")
    if sorted(os.listdir(folder)) != [f"{stem}.MDB"]:
        problems.append(f"{what}, the writer not run again: the folder holds {sorted(os.listdir(folder))}")


def under_other_names(files, work, tnet_dir, problems):
    """SLAB built and run with its namespace, programs and target names read
    as each of the runtime's namespaces (blocks.cpp, in namespace tnet, is
    kept): the guide's main program names the runtime's names with tnet::,
    so none is ambiguous."""
    for name in ("unit", "cc", "flag", "mdir", "mdb"):
        source = os.path.join(work, "named-" + name)
        os.mkdir(source)
        for file, text in files:
            with open(os.path.join(source, file), "w") as f:
                f.write(text if file == "blocks.cpp" else text.replace("slab", name))
        build = os.path.join(work, "build-named-" + name)
        before = len(problems)
        run(["cmake", "-S", source, "-B", build, f"-Dtnet_DIR={tnet_dir}"], work, problems, f"configuring {name}")
        if len(problems) == before:
            run(["cmake", "--build", build, "-j4"], work, problems, f"building SLAB named {name}")
        if len(problems) != before:
            continue
        folder = os.path.join(work, "run-named-" + name)
        os.mkdir(folder)
        run([os.path.join(build, name + "_mdb")], folder, problems, f"{name}_mdb")
        r = run([os.path.join(build, name + "_program")], folder, problems, f"{name}_program")
        check_run(folder, r.stdout, problems)


def variants(files, cyclic, guide, work, build, problems):
    """SLAB built again with one change each (the module's docstring)."""
    source = os.path.join(work, "slab")
    printed = dict(files)

    # Each change is built as far as its run needs: the model data file's
    # writer does not use the blocks.
    def rebuilt(changed, what, target="all"):
        for name, text in changed.items():
            with open(os.path.join(source, name), "w") as f:
                f.write(text)
        before = len(problems)
        run(["cmake", "--build", build, "-j4", "--target", target], work, problems, f"building SLAB {what}")
        return len(problems) == before

    def fresh(what):
        folder = os.path.join(work, "run-" + what)
        os.mkdir(folder)
        return folder

    def runs(program, folder):
        return subprocess.run([os.path.join(build, program)], cwd=folder, capture_output=True, text=True,
                              timeout=900, stdin=subprocess.DEVNULL)

    # model.cpp's POWER changed and the program rebuilt, SLAB.MDB not
    # written again: the program refuses the old file; written again, it
    # runs the new model (the steady state 20 C + 60 W / 2 W/K).
    power = '  top.real_const("POWER", 50.0);'
    if power not in printed["model.cpp"]:
        problems.append(f"SLAB's model.cpp holds no {power!r}")
    else:
        folder = fresh("stale")
        run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        if rebuilt({"model.cpp": printed["model.cpp"].replace(power, power.replace("50.0", "60.0"))},
                   "with POWER 60"):
            check_stale_refused(os.path.join(build, "slab_program"), folder, "SLAB", "slab_mdb", problems,
                                "SLAB with POWER 60")
            run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
            r = runs("slab_program", folder)
            steady = re.findall(r"^ SLAB TIME 0\.0 T (\S+)$", r.stdout, re.M)
            if r.returncode != 0 or not steady or abs(float(steady[0]) - 50.0) > 1e-6:
                problems.append(f"SLAB with POWER 60, its file written again: status {r.returncode}, "
                                f"the steady state {steady[:1]}, not 50 C")
        rebuilt({"model.cpp": printed["model.cpp"]}, "as printed")

    # SOLCYC: one TMD file, the final period's; without the test of OUTIME
    # one per cycle.
    text = replace_function(printed["blocks.cpp"], "EXECTN", cyclic) if cyclic else None
    said = re.search(r"`SOLCYC` stops after (\d+) cycles.*?`SLAB.TMD` to\s+`SLAB.TMD(\d+)`.*?\((\S+) C at its end",
                     guide, re.S)
    if text is None or not said:
        problems.append("the guide prints no EXECUTION under SOLCYC for SLAB (a block \"cpp variant=EXECTN\") "
                        "with its cycles and files")
    elif rebuilt({"blocks.cpp": text}, "under SOLCYC"):
        cycles, files_without, first_end = int(said.group(1)), int(said.group(2)), float(said.group(3))
        folder = fresh("cyclic")
        run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        r = run([os.path.join(build, "slab_program")], folder, problems, "slab_program under SOLCYC")
        if "@@@@" in r.stdout:
            problems.append("under SOLCYC the listing holds a message box")
        reports = [int(n) for n in re.findall(r"SOLCYC cycle number:\s*(\d+)", r.stdout)]
        if reports != list(range(1, cycles + 1)):
            problems.append(f"under SOLCYC the cycle reports are {reports}, the guide says {cycles} cycles")
        tmds = sorted(n for n in os.listdir(folder) if ".TMD" in n)
        times = [100.0 * k for k in range(16)]
        if tmds != ["SLAB.TMD"]:
            problems.append(f"under SOLCYC the run leaves the TMD files {tmds}, the guide says SLAB.TMD alone")
        elif tmd_times(os.path.join(folder, "SLAB.TMD")) != times:
            problems.append(f"under SOLCYC SLAB.TMD holds the times {tmd_times(os.path.join(folder, 'SLAB.TMD'))}")
        outputs = [(float(t), float(v)) for t, v in re.findall(r"^ SLAB TIME (\S+) T (\S+)$", r.stdout, re.M)]
        if [t for t, _ in outputs] != times or any(abs(v - 45.0) > 0.005 for _, v in outputs):
            problems.append(f"under SOLCYC the outputs are {outputs}, the guide says the final period at 45.00 C")
        test = '  if (!(cc::OUTIME() == "ALL")) return;'
        start = text.find(test, text.find("void OUTPUT()"))
        if start < 0:
            problems.append("SLAB's OUTPUTS block does not test OUTIME")
        elif rebuilt({"blocks.cpp": text[:start] + text[text.index("\n", start) + 1:]}, "without OUTIME's test"):
            folder = fresh("cyclic-every-output")
            run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
            run([os.path.join(build, "slab_program")], folder, problems, "slab_program without OUTIME's test")
            tmds = sorted(n for n in os.listdir(folder) if ".TMD" in n)
            wanted = ["SLAB.TMD"] + [f"SLAB.TMD{k}" for k in range(2, files_without + 1)]
            if tmds != wanted:
                problems.append(f"without OUTIME's test the run leaves {tmds}, the guide says {wanted}")
            else:
                end = tmd_last_temperature(os.path.join(folder, "SLAB.TMD"), 1)
                if abs(end - first_end) > 0.005:
                    problems.append(f"without OUTIME's test SLAB.TMD ends at {end} C, the guide says {first_end} C")

    # An index error in VARIABLES1 names the block.
    text = with_statement(printed["blocks.cpp"], "V10001", "(void)checked_store().TEMP(3);")
    if text is None:
        problems.append("SLAB's blocks define no V10001")
    elif rebuilt({"blocks.cpp": text}, "with an index error"):
        folder = fresh("index")
        run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        r = runs("slab_program", folder)
        flat = re.sub(r"\s+", " ", " ".join(line[1:] for line in r.stdout.splitlines() if line.startswith("@")))
        if r.returncode != 1 or "Index outside a block of the model store" not in flat:
            problems.append(f"TEMP(3) in VARIABLES1: status {r.returncode}, the listing's end:\n{r.stdout[-1500:]}")
        elif "In operation block VARIABLES1" not in flat:
            problems.append(f"TEMP(3) in VARIABLES1: the box does not name the block:\n{r.stdout[-1500:]}")

    # Descriptions the writer or the loader refuses (the program stops before
    # it runs a block).
    cases = (("a misspelt control constant", 'm.cc("NLOOP", 100);', 'm.cc("NLOPP", 100);', "NLOPP", True),
             ("a conductor to a missing node", "top.gl(1, 2, 2.0);", "top.gl(1, 3, 2.0);", "conductor 1-3", False))
    for what, old, new, named, program_too in cases:
        if old not in printed["model.cpp"]:
            problems.append(f"SLAB's model.cpp holds no {old!r}")
            continue
        if not rebuilt({"model.cpp": printed["model.cpp"].replace(old, new)}, f"with {what}",
                       "all" if program_too else "slab_mdb"):
            continue
        folder = fresh(named.split()[0])
        r = runs("slab_mdb", folder)
        if r.returncode != 1 or named not in r.stdout + r.stderr:
            problems.append(f"slab_mdb with {what}: status {r.returncode}, output {(r.stdout + r.stderr)[-800:]!r}; "
                            f"the guide says status 1 and a message naming {named!r}")
        if os.path.exists(os.path.join(folder, "SLAB.MDB")):
            problems.append(f"slab_mdb with {what} writes SLAB.MDB")
        if program_too:
            r = runs("slab_program", folder)
            if r.returncode != 1 or named not in r.stderr:
                problems.append(f"slab_program with {what}: status {r.returncode}, standard error {r.stderr[-800:]!r}")

    # An event-time array: {start, interval, ...}, elements after the
    # second not read (kind 6: an output at each time).
    model = printed["model.cpp"]
    anchor = '  top.real_const("POWER", 50.0);'
    if anchor not in model:
        problems.append(f"SLAB's model.cpp holds no {anchor!r}")
        return
    event = model.replace(anchor, '  top.doublet_array("HEATER", {{-1.0, 50.0}, {3000.0, 50.0}});\n'
                                  '  top.event_array("EXTRA", 6, {50.0, 1000.0, 150.0});\n' + anchor)
    lines = re.search(r"model's first array:\n\n((?:      \S.*\n)+)", guide)
    table = None
    if not lines:
        problems.append("the guide shows no use of INTRP1 after \"model's first array:\"")
    else:
        statements = "\n  ".join(line.strip() for line in lines.group(1).splitlines())
        table = with_statement(printed["blocks.cpp"], "V10001", statements)
        table = table.replace('#include "model/checked_store.hpp"\n',
                              '#include "model/checked_store.hpp"\n#include "model/interpolation.hpp"\n')
    if table and rebuilt({"blocks.cpp": table, "model.cpp": event}, "with an event-time array and a table"):
        folder = fresh("event")
        run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        r = run([os.path.join(build, "slab_program")], folder, problems, "slab_program with an event-time array")
        outputs = [(float(t), float(v)) for t, v in re.findall(r"^ SLAB TIME (\S+) T (\S+)$", r.stdout, re.M)]
        wanted = sorted([100.0 * k for k in range(16)] + [50.0, 1050.0])
        if [t for t, _ in outputs[1:]] != wanted:
            problems.append(f"the event-time array {{50, 1000, 150}} gives the outputs {outputs}, not at {wanted}")
        if any(abs(v - 45.0) > 1e-6 for _, v in outputs):
            problems.append(f"with the heater read from its table (50 W) the slab is at {outputs}, not 45 C")

    # SLMODE replaces DTIMEI by its own step. A plate that radiates to the
    # sink makes the answer depend on the step; without DTMAX the steps are
    # SLMODE's own (cut at the outputs).
    two = model.replace(anchor, '  top.node(3, {.T = 20.0, .C = 500.0, .label = "plate"});\n'
                                "  top.gl(1, 3, 1.0);\n  top.gr(3, 2, 0.5);\n" + anchor)
    two = two.replace('  m.cc("DTMAX", 10);\n', "")
    outputs = {}
    slmode = printed["blocks.cpp"].replace("  SLCRNC();\n", "  SLMODE();\n")
    for dtimei in (5, 60):
        model_dtimei = two.replace('m.cc("DTIMEI", 10);', f'm.cc("DTIMEI", {dtimei});')
        if not rebuilt({"blocks.cpp": slmode, "model.cpp": model_dtimei}, f"under SLMODE with DTIMEI {dtimei}"):
            break
        folder = fresh(f"slmode-{dtimei}")
        run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        r = run([os.path.join(build, "slab_program")], folder, problems, f"slab_program, SLMODE, DTIMEI {dtimei}")
        outputs[dtimei] = re.findall(r"^ SLAB TIME .*$", r.stdout, re.M)
    if len(outputs) == 2 and (len(outputs[5]) != 17 or outputs[5] != outputs[60]):
        problems.append(f"under SLMODE DTIMEI 5 gives {outputs[5]}, DTIMEI 60 {outputs[60]}")


def radiator_outputs(listing):
    rows = re.findall(r"^ RADIATOR TIME (\S+) PANELS (\S+) (\S+) (\S+) (\S+) OUTLET (\S+)$", listing, re.M)
    return [[float(v) for v in row] for row in rows]


def check_radiator(listing, problems, what):
    for severity in ("FAILURE", "FATAL ERROR"):
        if "@@@@  " + severity in listing:
            problems.append(f"{what}: the listing holds a {severity} box")
    if "Fluid state not formed" in listing:
        problems.append(f"{what}: a fluid state was not formed")
    outputs = radiator_outputs(listing)
    if [row[0] for row in outputs] != [400.0 * k for k in range(11)]:
        problems.append(f"{what}: the output times are {[row[0] for row in outputs]}")
        return outputs
    last = outputs[-1]
    if not all(-50.0 < t < 60.0 for t in last[1:5]) or not last[1] > last[4]:
        problems.append(f"{what}: the panels end at {last[1:5]}")
    if not 40.0 < last[5] < 60.0:
        problems.append(f"{what}: the outlet ends at {last[5]} C")
    return outputs


def build_radiator(files, work, tnet_dir, printed, problems):
    source = os.path.join(work, "radiator")
    os.mkdir(source)
    for name, text in files:
        with open(os.path.join(source, name), "w") as f:
            f.write(text)
    results = {}
    for solver in ("FLTNTS", "FGENFI"):
        blocks = os.path.join(source, "blocks.cpp")
        text = dict(files)["blocks.cpp"]
        if solver != "FLTNTS":
            if "  FLTNTS();\n" not in text:
                problems.append("RADIATOR's EXECUTION does not call FLTNTS")
                return ""
            text = text.replace("  FLTNTS();\n", f"  {solver}();\n")
        with open(blocks, "w") as f:
            f.write(text)
        build = os.path.join(work, "build-radiator")
        if solver == "FLTNTS":
            run(["cmake", "-S", source, "-B", build, f"-Dtnet_DIR={tnet_dir}"], work, problems, "configuring RADIATOR")
        if problems:
            return ""
        run(["cmake", "--build", build, "-j4"], work, problems, f"building RADIATOR ({solver})")
        folder = os.path.join(work, "run-radiator-" + solver)
        os.mkdir(folder)
        if not problems:
            run([os.path.join(build, "radiator_mdb")], folder, problems, "radiator_mdb")
        if problems:
            return ""
        r = run([os.path.join(build, "radiator_program")], folder, problems, f"radiator_program ({solver})")
        results[solver] = check_radiator(r.stdout, problems, solver)
    # A conductance of model.cpp changed and the program rebuilt, the model
    # data file not written again: the program refuses it.
    model = dict(files)["model.cpp"]
    conductor = "top.gl(60 + k, 101 + k, 5.0);"
    if conductor not in model:
        problems.append(f"RADIATOR's model.cpp holds no {conductor!r}")
    elif results:
        with open(os.path.join(source, "model.cpp"), "w") as f:
            f.write(model.replace(conductor, conductor.replace("5.0", "4.0")))
        run(["cmake", "--build", build, "-j4"], work, problems, "building RADIATOR with GL 4 W/K")
        folder = os.path.join(work, "run-radiator-stale")
        os.mkdir(folder)
        shutil.copy(os.path.join(work, "run-radiator-FLTNTS", "RADIATOR.MDB"), folder)
        check_stale_refused(os.path.join(build, "radiator_program"), folder, "RADIATOR", "radiator_mdb", problems,
                            "RADIATOR with GL 4 W/K")
    a, b = results.get("FLTNTS", []), results.get("FGENFI", [])
    if a and printed and any(abs(x - y) > 0.006 for x, y in zip(a[-1][1:], printed)):
        problems.append(f"at {a[-1][0]} s the guide prints {printed}, the run gives {a[-1][1:]}")
    if len(a) == len(b) and a:
        worst = max(abs(x - y) for ra, rb in zip(a, b) for x, y in zip(ra[1:], rb[1:]))
        if worst > 0.5:
            problems.append(f"FLTNTS and FGENFI differ by {worst} K")
        return f"at {a[-1][0]} s panels and outlet {a[-1][1:]} C (FLTNTS), {b[-1][1:]} C (FGENFI); at most {worst:.3g} K apart"
    return ""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--guide", required=True)
    p.add_argument("--tnet-dir", required=True, help="the built tree whose tnetConfig.cmake is used")
    a = p.parse_args()

    files = [(options(info, {"example"})["example"][0], text) for lang, info, text, _ in blocks(a.guide)
             if info.startswith("example=")]
    cyclic = [text for lang, info, text, _ in blocks(a.guide) if info == "variant=EXECTN"]
    names = sorted(name for name, _ in files)
    wanted = sorted(["CMakeLists.txt", "model.hpp", "model.cpp", "write_mdb.cpp", "main.cpp", "blocks.cpp"])
    if names != wanted:
        sys.exit(f"{a.guide}: the example's files are {names}, not {wanted}")
    problems = []
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "slab")
        os.mkdir(source)
        for name, text in files:
            with open(os.path.join(source, name), "w") as f:
                f.write(text)
        build = os.path.join(work, "build")
        run(["cmake", "-S", source, "-B", build, f"-Dtnet_DIR={a.tnet_dir}"], work, problems, "configuring")
        if not problems:
            run(["cmake", "--build", build, "-j4"], work, problems, "building")
        folder = os.path.join(work, "run")
        os.mkdir(folder)
        if not problems:
            run([os.path.join(build, "slab_mdb")], folder, problems, "slab_mdb")
        if not problems:
            r = run([os.path.join(build, "slab_program")], folder, problems, "slab_program")
            check_run(folder, r.stdout, problems)
        if problems:
            print("FAIL section 8's example\n  " + "\n  ".join(problems))
            sys.exit(1)
        print("ok   section 8's example built outside the tree and run")
        with open(a.guide, encoding="utf-8") as f:
            guide = f.read()
        variants(files, cyclic[0] if cyclic else None, guide, work, build, problems)
        under_other_names(files, work, a.tnet_dir, problems)
    if problems:
        print("FAIL section 8's example with a reader's changes\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("ok   section 8's example with POWER changed (the old SLAB.MDB refused), under SOLCYC (one TMD file), "
          "with an index error (the block named), "
          "with a misspelt constant and a conductor to a missing node (status 1, named, no file), with an "
          "event-time array (start and interval) and a heater read from a table (INTRP1), under SLMODE "
          "(DTIMEI 5 and 60 alike), and named unit, cc, flag, mdir and mdb")

    fluid = [(options(info, {"fluid-example"})["fluid-example"][0], text) for lang, info, text, _ in blocks(a.guide)
             if info.startswith("fluid-example=")]
    if sorted(name for name, _ in fluid) != wanted:
        sys.exit(f"{a.guide}: the fluid example's files are {sorted(name for name, _ in fluid)}, not {wanted}")
    # The figures the guide prints for the end of the FLTNTS run.
    with open(a.guide) as f:
        m = re.search(r"at 4000 s they are at\s+(\S+),\s+(\S+),\s+(\S+)\s+and\s+(\S+)\s+C,\s+and\s+the\s+water"
                      r"\s+leaves\s+at\s+(\S+)\s+C", f.read())
    if not m:
        sys.exit(f"{a.guide}: section 8.5 prints no panel and outlet temperatures at 4000 s")
    printed = [float(v) for v in m.groups()]
    with tempfile.TemporaryDirectory() as work:
        summary = build_radiator(fluid, work, a.tnet_dir, printed, problems)
    if problems:
        print("FAIL section 8.5's fluid example\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("ok   section 8.5's fluid example built outside the tree and run under FLTNTS and FGENFI: " + summary)


if __name__ == "__main__":
    main()
