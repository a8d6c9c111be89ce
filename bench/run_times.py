#!/usr/bin/python3
"""Times the four deliverables as a user runs them: the generator writes the
model data file into a fresh directory, and the program runs there without
arguments, its listing going to a file. Prints, for each program, the whole
run's wall time and the time from the program's start to its first solver
entry (the line that TNET_SOLVER_CLOCK makes SOLCYC and SOLVFM write on the
error output), each as the minimum and the median of the runs, and the
processor time the whole run took (user and system), which a crowded
machine disturbs less than the wall time.

    bench/run_times.py [--tree build-release] [--runs 5] [--check] [NAME...]

The tree is an optimised build holding the programs and the generator
(cmake --build build-release --target ashvel brimot cordane dulmar modelgen).
--check also compares the last run of each program with the recorded
checksums (tests/deliverables/checksums.py). The machine may be shared: the
minimum is the figure least disturbed by other work.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["ashvel", "brimot", "cordane", "dulmar"]
ENTRY = re.compile(r"^solver entry (\S+) at (\d+\.\d+)$", re.M)


def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run_once(program, directory):
    """One run in a directory holding only the model data file: the wall
    time, the time to the first solver entry and the processor time, in
    seconds."""
    env = dict(os.environ, TNET_SOLVER_CLOCK="1")
    with open(os.path.join(directory, "listing.txt"), "wb") as listing:
        cpu = cpu_of_children()
        start = time.monotonic()
        p = subprocess.Popen([program], cwd=directory, stdout=listing, stderr=subprocess.PIPE, env=env)
        _, err = p.communicate()
        whole = time.monotonic() - start
        cpu = cpu_of_children() - cpu
    if p.returncode != 0:
        sys.exit("%s ended with status %d in %s" % (program, p.returncode, directory))
    entries = ENTRY.findall(err.decode("ascii", "replace"))
    if not entries:
        sys.exit("%s wrote no solver-entry line: is the tree older than the clock?" % program)
    return whole, float(entries[0][1]) - start, cpu


def fresh(directory, keep):
    for name in os.listdir(directory):
        if name != keep:
            os.remove(os.path.join(directory, name))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tree", default=os.path.join(ROOT, "build-release"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("names", nargs="*", default=PROGRAMS)
    args = ap.parse_args()
    # The programs run in their own directories: the tree's path must not be relative.
    args.tree = os.path.abspath(args.tree)
    modelgen = os.path.join(args.tree, "tools", "modelgen", "modelgen")
    work = tempfile.mkdtemp(prefix="run_times.")
    failed = False
    try:
        print("program   runs   whole run: min   median   first solver entry: min   median   processor: min   median")
        for name in args.names:
            directory = os.path.join(work, name)
            os.mkdir(directory)
            subprocess.run([modelgen, "--mdb", directory, name], check=True, stdout=subprocess.DEVNULL)
            mdb = name.upper() + ".MDB"
            wholes, starts, cpus = [], [], []
            for _ in range(args.runs):
                fresh(directory, mdb)
                whole, start, cpu = run_once(os.path.join(args.tree, "models", name), directory)
                wholes.append(whole)
                starts.append(start)
                cpus.append(cpu)
            print("%-8s %5d   %14.3f s %6.3f s   %21.1f ms %5.1f ms   %12.3f s %6.3f s" %
                  (name, args.runs, min(wholes), statistics.median(wholes), 1e3 * min(starts),
                   1e3 * statistics.median(starts), min(cpus), statistics.median(cpus)))
            sys.stdout.flush()
            if args.check:
                c = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tests", "deliverables", "checksums.py"),
                                    "check", directory, name,
                                    os.path.join(ROOT, "tests", "deliverables", "checksums.txt")],
                                   stdout=subprocess.PIPE, universal_newlines=True)
                print("         " + c.stdout.strip().replace("\n", "\n         "))
                failed = failed or c.returncode != 0
    finally:
        shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
