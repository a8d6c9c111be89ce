#!/usr/bin/env python3
"""Runs the examples of docs/user-guide.md on a deliverable, so the guide
stays true.

A parameters-file example is a fenced block whose info string begins with
"par"; the words after it say how the run ends (all optional):

  model=NAME        the deliverable that runs it (default dulmar)
  status=N          its exit status (default 0)
  end=WORD          the progress file's last line (default END-SUCCESS for
                    status 0, else END-FAILURE)
  files=A,B         files the run leaves in its folder
  absent=A,B        files it does not leave
  listing=TEXT      a text the listing holds within one line (repeatable;
                    the lines of a message box break at about 45
                    characters)
  boxes=SEV:N       the listing holds N message boxes of severity SEV
                    (FATAL, FAILURE, WARNING, DIAGNOSTIC; repeatable)
  lines=N           the listing (standard output) holds N lines
  text=FILE:TEXT    the file FILE of the run's folder holds TEXT within one
                    line (repeatable)
  mkdir=NAME        a folder made in the run's folder before the run
  repeat=N          the block's last line is written N times in all
  csv=FILE:TITLE=V1/V2/..
                    the column TITLE of the CSV file FILE holds these
                    values, row by row (relative 1E-6; text compared as it
                    stands)

The block is written to NAME.PAR beside a fresh model data file from
modelgen, in a temporary folder, and the program runs there without
arguments, its listing on standard output. An empty block stands for a run
without a parameters file: none is written.

A quoted source (info string "cpp file=PATH" or "cmake file=PATH", PATH
from the repository's root) must be that file, character for character.
The files of the model program of section 8 ("example=NAME") and the
variants of its blocks ("variant=NAME") are built and run by
own_program.py.

A Python example (info string "python tmd=NAME.TMD node=N") runs in the
folder of the first parameters-file example's run that left the TMD file
named
there; it must print one line per output time, the time and the node's
temperature, as the file holds them (read here on their own).
"""
import argparse
import csv
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(.*)$")
PAR_KEYS = {"model", "status", "end", "files", "absent", "listing", "lines", "text", "boxes", "mkdir", "repeat",
            "csv"}
PYTHON_KEYS = {"tmd", "node"}
SOURCE_KEYS = {"file"}
SEVERITIES = {"FATAL": "@@@@  FATAL ERROR", "FAILURE": "@@@@  FAILURE", "WARNING": "@@@@  WARNING",
              "DIAGNOSTIC": "@@@@  DIAGNOSTIC"}


def blocks(guide):
    """(language, options, text, line number) of every fenced block."""
    found, lang, opts, body, start = [], None, None, [], 0
    with open(guide, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            m = FENCE.match(line)
            if lang is None and m:
                lang, opts, body, start = m.group(1), m.group(2), [], number
            elif lang is not None and line.startswith("```"):
                found.append((lang, opts.strip(), "\n".join(body) + "\n", start))
                lang = None
            elif lang is not None:
                body.append(line)
    if lang is not None:
        sys.exit(f"{guide}:{start}: fenced block not closed")
    return found


def options(text, known):
    """The key=value words of an info string; repeated keys give lists. A
    misspelt key would leave its claim unchecked, so it is refused."""
    out = {}
    for word in shlex.split(text):
        key, sep, value = word.partition("=")
        if not sep:
            raise ValueError(f"word without '=': {word}")
        if key not in known:
            raise ValueError(f"unknown key {key!r} (known: {', '.join(sorted(known))})")
        out.setdefault(key, []).append(value)
    return out


class Models:
    """One model data file per deliverable, written once and copied."""

    def __init__(self, programs, modelgen, cache):
        self.programs, self.modelgen, self.cache = programs, modelgen, cache

    def program(self, model):
        return os.path.join(self.programs, model)

    def prepare(self, model, folder):
        mdb = os.path.join(self.cache, model.upper() + ".MDB")
        if not os.path.exists(mdb):
            subprocess.run([self.modelgen, "--mdb", self.cache, model], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(mdb, folder)


def same(value, expected):
    try:
        a, b = float(value), float(expected)
    except ValueError:
        return value.strip() == expected.strip()
    return math.isclose(a, b, rel_tol=1e-6, abs_tol=1e-12)


def check_csv(folder, claim, problems):
    file, _, rest = claim.partition(":")
    title, _, values = rest.partition("=")
    path = os.path.join(folder, file)
    if not os.path.exists(path):
        problems.append(f"no CSV file {file}")
        return
    with open(path, newline="") as f:
        rows = list(csv.reader(f))[2:]  # line 1: the run's header, line 2 empty
    if not rows or title not in rows[0]:
        problems.append(f"{file}: no column {title!r} in {rows[0] if rows else '(no rows)'}")
        return
    column = rows[0].index(title)
    got = [r[column] for r in rows[1:]]
    want = values.split("/")
    if len(got) != len(want) or not all(same(g, w) for g, w in zip(got, want)):
        problems.append(f"{file}: column {title!r} holds {got}, the guide says {want}")


def run_par(models, text, opts, work):
    model = opts.get("model", ["dulmar"])[0]
    status = int(opts.get("status", ["0"])[0])
    end = opts.get("end", ["END-SUCCESS" if status == 0 else "END-FAILURE"])[0]
    folder = tempfile.mkdtemp(dir=work)
    models.prepare(model, folder)
    for name in opts.get("mkdir", []):
        os.mkdir(os.path.join(folder, name))
    if "repeat" in opts:
        lines = text.splitlines(keepends=True)
        text = "".join(lines[:-1] + lines[-1:] * int(opts["repeat"][0]))
    stem = model.upper()
    if text.strip():
        with open(os.path.join(folder, stem + ".PAR"), "w") as f:
            f.write(text)
    with open(os.path.join(folder, "listing.txt"), "w") as out:
        r = subprocess.run([models.program(model)], cwd=folder, stdout=out, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL, timeout=300)
    listing = open(os.path.join(folder, "listing.txt"), errors="replace").read()
    problems = []
    if r.returncode != status:
        problems.append(f"exit status {r.returncode}, the guide says {status}")
    mon_path = os.path.join(folder, stem + ".MON")
    mon = open(mon_path).read().splitlines() if os.path.exists(mon_path) else []
    if not mon or mon[-1].split(",")[-1] != end:
        problems.append(f"progress file ends {mon[-1] if mon else '(empty)'!r}, the guide says {end}")
    for name in sum((v.split(",") for v in opts.get("files", [])), []):
        if not os.path.exists(os.path.join(folder, name)):
            problems.append(f"no file {name}; the folder holds {sorted(os.listdir(folder))}")
    for name in sum((v.split(",") for v in opts.get("absent", [])), []):
        if os.path.exists(os.path.join(folder, name)):
            problems.append(f"file {name} exists")
    for wanted in opts.get("listing", []):
        if wanted not in listing:
            problems.append(f"the listing does not hold {wanted!r}")
    if "lines" in opts and len(listing.splitlines()) != int(opts["lines"][0]):
        problems.append(f"the listing holds {len(listing.splitlines())} lines, the guide says {opts['lines'][0]}")
    for claim in opts.get("text", []):
        file, _, wanted = claim.partition(":")
        path = os.path.join(folder, file)
        if not os.path.exists(path):
            problems.append(f"no file {file}")
        elif wanted not in open(path, errors="replace").read():
            problems.append(f"{file} does not hold {wanted!r}")
    for claim in opts.get("boxes", []):
        severity, _, count = claim.partition(":")
        got = sum(1 for line in listing.splitlines() if line.rstrip() == SEVERITIES[severity])
        if got != int(count):
            problems.append(f"{got} {severity} boxes, the guide says {count}")
    for claim in opts.get("csv", []):
        check_csv(folder, claim, problems)
    return folder, problems, listing


def run_python(text, opts, folder):
    import h5py  # read here on its own, to compare with the example's output
    tmd, node = opts["tmd"][0], int(opts["node"][0])
    with h5py.File(os.path.join(folder, tmd), "r") as f:
        rows = list(f["AnalysisSet1/thermalNodes"][:, 0])
        names = [n.decode().strip() for n in f["AnalysisSet1/thermalNodesRealAttributes"][()]]
        temperatures = f["AnalysisSet1/DataGroup1/thermalNodesRealData"][:, rows.index(node),
                                                                          names.index("Temperature")]
        expected = list(zip(f["AnalysisSet1/DataGroup1/times"][()], temperatures))
    r = subprocess.run([sys.executable, "-c", text], cwd=folder, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        return [f"the example fails: {r.stderr}"]
    number = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"
    got = [[float(x) for x in re.findall(number, line)] for line in r.stdout.splitlines()]
    if len(got) != len(expected) or not all(
            len(g) == 2 and same(g[0], t) and same(g[1], v) for g, (t, v) in zip(got, expected)):
        return [f"the example prints {r.stdout!r}; the file holds {expected}"]
    return []


def check_source(text, opts, root):
    """A block that quotes a file of the repository holds it exactly."""
    path = os.path.join(root, opts["file"][0])
    if not os.path.exists(path):
        return [f"{opts['file'][0]}: no such file"]
    with open(path, encoding="utf-8") as f:
        held = f.read()
    if held == text:
        return []
    a, b = text.splitlines(), held.splitlines()
    for k in range(min(len(a), len(b))):
        if a[k] != b[k]:
            return [f"{opts['file'][0]} differs from the block at its line {k + 1}:", f"  guide: {a[k]!r}",
                    f"  file:  {b[k]!r}"]
    return [f"{opts['file'][0]} has {len(b)} lines, the block {len(a)}"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--guide", required=True)
    p.add_argument("--programs", required=True, help="folder of the deliverables' executables")
    p.add_argument("--modelgen", required=True)
    p.add_argument("--root", required=True, help="the repository's root, for the quoted sources")
    a = p.parse_args()

    found = blocks(a.guide)
    pars = [b for b in found if b[0] == "par"]
    if not pars:
        sys.exit(f"{a.guide}: no parameters-file example found (fenced blocks marked par)")
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        cache = os.path.join(work, "mdb")
        os.mkdir(cache)
        models = Models(a.programs, a.modelgen, cache)
        folders = []  # the parameters-file examples' run folders, in order
        for lang, info, text, line in found:
            if lang == "par":
                folder, problems, listing = run_par(models, text, options(info, PAR_KEYS), work)
                folders.append(folder)
            elif lang in ("cpp", "cmake") and info.startswith(("example=", "fluid-example=", "variant=")):
                continue  # section 8's own programs and their variants: own_program.py builds them
            elif lang in ("cpp", "cmake") and info:
                problems, listing = check_source(text, options(info, SOURCE_KEYS), a.root), ""
            elif lang == "python" and info:
                opts = options(info, PYTHON_KEYS)
                holding = [f for f in folders if os.path.exists(os.path.join(f, opts["tmd"][0]))]
                if not holding:
                    problems = [f"no parameters-file example before it left {opts['tmd'][0]}"]
                else:
                    problems = run_python(text, opts, holding[0])
                listing = ""
            else:
                continue
            name = f"{os.path.basename(a.guide)}:{line}"
            if problems:
                failed += 1
                print(f"FAIL {name}\n  " + "\n  ".join(problems))
                if listing:
                    print("  listing's last lines:\n    " + "\n    ".join(listing.splitlines()[-25:]))
            else:
                print(f"ok   {name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
