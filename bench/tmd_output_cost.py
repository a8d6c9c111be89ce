#!/usr/bin/python3
"""The TMD writer's processor time per output time: bench/tmd_outputs (a
model of N nodes through K output times) is run with its DMPTMD call and
without it, and the difference of the processor time (user and system) of
the two runs, over K, is the writer's cost per output. The runs of every
program given, with and without DMPTMD, are interleaved round after round,
and the minimum of the rounds is taken (the figure a shared machine
disturbs least), with the median beside it.

    bench/tmd_output_cost.py --program NAME=PATH [--program NAME=PATH ...]
                             [--nodes 10 1000] [--outputs 5000] [--runs 5]
                             [--strace]

PATH is a tmd_outputs built in an optimised tree (cmake --build build-rel
--target tmd_outputs); several programs (a tree before a change and one
after) are timed side by side. --strace also counts the system calls per
output (strace -c -f of a run with DMPTMD less one without), those whose
count differs by at least one per output.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def cpu_run(program, nodes, outputs, dmptmd):
    """The processor time of one run in a new folder: (user + system, user,
    system)."""
    folder = tempfile.mkdtemp(prefix="tmd-output-cost-")
    try:
        p = subprocess.Popen([program, str(nodes), str(outputs), "1" if dmptmd else "0"], cwd=folder,
                             stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            sys.exit("%s ended with status %d" % (program, status))
        return usage.ru_utime + usage.ru_stime, usage.ru_utime, usage.ru_stime
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def syscalls(program, nodes, outputs, dmptmd):
    """{name: (calls, errors)} of one run under strace -c -f."""
    folder = tempfile.mkdtemp(prefix="tmd-output-cost-")
    try:
        out = os.path.join(folder, "strace.txt")
        subprocess.run(["strace", "-c", "-f", "-o", out, program, str(nodes), str(outputs),
                        "1" if dmptmd else "0"], cwd=folder, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
        counts = {}
        with open(out) as f:
            for line in f:
                w = line.split()
                if len(w) < 5 or not w[3].isdigit() or w[-1] == "total":
                    continue
                errors = int(w[4]) if len(w) == 6 else 0
                counts[w[-1]] = (int(w[3]), errors)
        return counts
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", action="append", required=True, help="NAME=PATH")
    p.add_argument("--nodes", type=int, nargs="+", default=[10, 1000])
    p.add_argument("--outputs", type=int, default=5000)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--strace", action="store_true")
    args = p.parse_args()
    programs = [tuple(x.split("=", 1)) for x in args.program]
    for nodes in args.nodes:
        times = {(name, d): [] for name, _ in programs for d in (True, False)}
        for _ in range(args.runs):
            for name, path in programs:
                for d in (True, False):
                    times[(name, d)].append(cpu_run(os.path.abspath(path), nodes, args.outputs, d))
        for name, _ in programs:
            runs_with, runs_without = times[(name, True)], times[(name, False)]

            def per_output(k, runs_with=runs_with, runs_without=runs_without):
                """The minimum over the rounds of part K (0 the whole, 1
                user, 2 system), with less without, per output in ms."""
                return (min(r[k] for r in runs_with) - min(r[k] for r in runs_without)) / args.outputs * 1e3

            median = statistics.median((a[0] - b[0]) / args.outputs * 1e3 for a, b in zip(runs_with, runs_without))
            print("%5d nodes %-6s: %.4f ms per output (min of %d: %.3f s with, %.3f s without; user %.4f, "
                  "system %.4f ms); median %.4f ms" %
                  (nodes, name, per_output(0), args.runs, min(r[0] for r in runs_with),
                   min(r[0] for r in runs_without), per_output(1), per_output(2), median))
        if args.strace:
            for name, path in programs:
                with_ = syscalls(os.path.abspath(path), nodes, args.outputs, True)
                without = syscalls(os.path.abspath(path), nodes, args.outputs, False)
                rows = []
                for call in sorted(set(with_) | set(without)):
                    c = with_.get(call, (0, 0))[0] - without.get(call, (0, 0))[0]
                    e = with_.get(call, (0, 0))[1] - without.get(call, (0, 0))[1]
                    if abs(c) >= args.outputs:
                        rows.append("%s %.2f%s" % (call, c / args.outputs,
                                                   " (%.2f failing)" % (e / args.outputs) if e else ""))
                print("%5d nodes %-6s: per output %s" % (nodes, name, ", ".join(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
