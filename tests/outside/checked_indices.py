#!/usr/bin/env python3
"""Builds LOOP (loop/) outside the tree, in Release, against a built tree's
package, and runs it in a fresh folder: once as it stands, which must end
with status 0, no message box and the outlet warmer than the inlet; then
once for each slip in its model code that LOOP_BAD_INDEX selects, each of
which must end the run as failed with one FATAL ERROR that names the block
and the index (the internal numbers are read from the listing of the run
as it stands: NND thermal nodes, NNF fluid nodes).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def run(command, cwd, env=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=900,
                          stdin=subprocess.DEVNULL, env=env)


def boxes(listing):
    """The message boxes of a listing: (severity line, the box's text)."""
    out = []
    lines = listing.splitlines()
    for k, line in enumerate(lines):
        if line.startswith("@@@@  "):
            body = []
            for rest in lines[k + 1:]:
                if rest.startswith("@@@@"):
                    break
                body.append(rest.strip(" @"))
            out.append((line.strip(), " ".join(body)))
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True, help="LOOP's source folder")
    p.add_argument("--tnet-dir", required=True, help="the built tree whose tnetConfig.cmake is used")
    a = p.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "loop")
        shutil.copytree(a.program, source)
        build = os.path.join(work, "build")
        for what, command in (("configuring", ["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                                                f"-Dtnet_DIR={a.tnet_dir}"]),
                              ("building", ["cmake", "--build", build, "-j3"])):
            r = run(command, work)
            if r.returncode != 0:
                sys.exit(f"FAIL {what} LOOP ({r.returncode}):\n{r.stdout[-3000:]}\n{r.stderr[-3000:]}")

        def run_loop(bad):
            folder = os.path.join(work, "run-" + (bad or "clean"))
            os.mkdir(folder)
            r = run([os.path.join(build, "loop_mdb")], folder)
            if r.returncode != 0:
                sys.exit(f"FAIL loop_mdb ({r.returncode}): {r.stderr[-2000:]}")
            env = dict(os.environ)
            env.pop("LOOP_BAD_INDEX", None)
            if bad:
                env["LOOP_BAD_INDEX"] = bad
            return run([os.path.join(build, "loop_program")], folder, env)

        clean = run_loop(None)
        outputs = re.findall(r"^ LOOP TIME (\S+) BOARD (\S+) OUTLET (\S+)$", clean.stdout, re.M)
        if clean.returncode != 0 or boxes(clean.stdout) or [t for t, _, _ in outputs] != ["0.0", "4000.0", "8000.0"]:
            sys.exit(f"FAIL the run as it stands ends {clean.returncode} with {boxes(clean.stdout)} "
                     f"and the outputs {outputs}:\n{clean.stdout[-3000:]}")
        if not float(outputs[-1][2]) > 20.0:
            problems.append(f"the outlet ends at {outputs[-1][2]} C, not above the 20 C inlet")
        # The model's counts: 2 thermal nodes, 6 fluid nodes (the first,
        # 101, is fluid node 1; 102 is 2, with internal number NND + 2).
        nnd, nnf = 2, 6
        cases = {
            "temp_past_end": f"TEMP({nnd + 2}): TEMP has elements 1 to {nnd}",
            "fluid_past_end": f"FTEMP({nnf + 1}): FTEMP has elements 1 to {nnf}",
            "zero": f"TEMP(0): TEMP has elements 1 to {nnd}",
            "minus_one": f"QINT(-1): QINT has elements 1 to {nnd}",
        }
        for bad, named in cases.items():
            r = run_loop(bad)
            got = boxes(r.stdout)
            fatal = [text for severity, text in got if severity == "@@@@  FATAL ERROR"]
            if r.returncode == 0 or " LOOP NO FATAL" in r.stdout:
                problems.append(f"{bad}: the run goes on (status {r.returncode})")
            if len(got) != 1 or len(fatal) != 1:
                problems.append(f"{bad}: the listing's boxes are {got}")
            elif "Index outside a block of the model store" not in fatal[0] or named not in fatal[0]:
                problems.append(f"{bad}: the FATAL ERROR says {fatal[0]!r}, not {named!r}")
    if problems:
        print("FAIL LOOP built outside the tree\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("ok   LOOP built outside the tree in Release: every index outside a block is a FATAL ERROR")


if __name__ == "__main__":
    main()
