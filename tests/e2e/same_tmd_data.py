#!/usr/bin/python3
"""Reads two TMD files with h5py alone and checks that they hold the same
datasets with the same values, and that the first holds the output times
given. A dataset that grows by output time is compared with the
reference's first rows (as many as the first file holds), so the
reference may be a run with more output times.

With --hold, both files are opened, "open" is printed, and the checks
wait for a line on standard input: a reader that holds FILE open while
another program replaces it.

Usage: /usr/bin/python3 same_tmd_data.py [--hold] FILE REFERENCE TIME...
Exit status 0 when every check passes; what differs is printed.
"""
import sys

import h5py
import numpy as np


def datasets(f):
    names = []
    f.visit(lambda n: names.append(n) if isinstance(f[n], h5py.Dataset) else None)
    return names


def main():
    args = sys.argv[1:]
    hold = args[:1] == ["--hold"]
    if hold:
        args = args[1:]
    file, reference, times = args[0], args[1], [float(t) for t in args[2:]]
    failures = []
    with h5py.File(file, "r") as a, h5py.File(reference, "r") as b:
        if hold:
            print("open", flush=True)
            sys.stdin.readline()
        names = datasets(a)
        if names != datasets(b):
            failures.append(f"datasets {names} != {datasets(b)}")
        got = list(a["AnalysisSet1/DataGroup1/times"][()])
        if got != times:
            failures.append(f"times {got} != {times}")
        for n in names:
            if n not in b:
                continue
            x, y = a[n][()], b[n][()]
            if a[n].maxshape and a[n].maxshape[0] is None:
                if x.shape[0] != len(times):
                    failures.append(f"{n}: {x.shape[0]} output times, not {len(times)}")
                y = y[: x.shape[0]]
            if x.shape != y.shape or x.dtype != y.dtype or not np.array_equal(x, y):
                failures.append(f"{n}: {x.shape} {x.dtype} differs from {y.shape} {y.dtype}")
    for f in failures:
        print(f)
    print(f"{len(names)} datasets compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
