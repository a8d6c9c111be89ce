#!/usr/bin/env python3
"""Builds and runs the model program of docs/user-guide.md's section 8 as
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
"""
import argparse
import math
import os
import re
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


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--guide", required=True)
    p.add_argument("--tnet-dir", required=True, help="the built tree whose tnetConfig.cmake is used")
    a = p.parse_args()

    files = [(options(info, {"example"})["example"][0], text) for lang, info, text, _ in blocks(a.guide)
             if info.startswith("example=")]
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


if __name__ == "__main__":
    main()
