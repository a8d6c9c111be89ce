#!/usr/bin/python3
"""Kills a model program before chosen writes to one of its TMD files and
tells what each kill left under the file's name, a whole earlier file of
that name standing in the folder when the run starts:

  earlier    the earlier file, untouched
  reads      a file that the installed library's default open (h5py's
             File(name, "r"), and h5dump with --h5dump) opens and reads whole,
             whose "times" holds the outputs completed (or also the one in
             flight), no dataset indexed by output shorter than "times", and
             every row and table equal to an undisturbed run's
  recovered  a file that the default open refuses with the library's own
             message, and that "h5clear -s --increment=0 NAME" makes one
             that reads so, holding every output completed before the kill

Anything else is a failure: a file that opens and then does not read, a row
the undisturbed run did not write, a shorter dataset, a missing file.

With --csv, each CSV table named is checked after every kill too: its rows
are the undisturbed run's first rows, whole (the file ends with a line end),
and the case whose per-case file NAME is (NAME_PAR<case>_...), or the case
--case names, has as many rows as that file holds outputs after the kill,
or one fewer (none when the kill left the earlier file); the rows of every
case before it are there.

    scripts/tmd_kills.py --program PROGRAM --folder FOLDER --preload LIB
                         --name NAME [--name NAME ...] [--pick all|changes]
                         [--work DIR] [--csv CSV ...] [--case N]

FOLDER holds what a run needs (the model data file, a parameters file); it
is copied for every run. LIB is the preloaded library of
tests/preload/kill_before_write.cpp. A traced undisturbed run of each NAME
gives the reference values and the writes: --pick all kills before every
write; --pick changes before every write to an offset below the file's size
at its output's start, the write after each, and every output's first write
(for long runs). The kills run side by side (--jobs worker processes). Exits 1 on any
failure. h5py reads the values; h5dump and h5clear are the installed
library's tools.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

import h5py
import numpy

KINDS = ["earlier", "reads", "recovered"]
# h5py reads one file at a time in a process.
H5PY = threading.Lock()


def run(program, folder, preload, name, kill_at=0, log=None):
    env = dict(os.environ, LD_PRELOAD=preload, TNET_KILL_NAME=name, TNET_KILL_AT=str(kill_at))
    # A program built with AddressSanitizer wants its runtime first among the
    # libraries; the preloaded wrapper comes before it, and still reaches the
    # sanitizer's own write through the next definition.
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
    if log:
        env["TNET_KILL_LOG"] = log
    with open(os.path.join(folder, "listing.txt"), "wb") as out:
        p = subprocess.run([program], cwd=folder, stdout=out, stderr=subprocess.DEVNULL, env=env,
                           stdin=subprocess.DEVNULL)
    return p.returncode


def trace_of(log):
    """The writes [(n, offset, size, file size)] and the opens [(writes
    before, file size)] of a trace."""
    writes, opens = [], []
    with open(log) as f:
        for line in f:
            w = line.split()
            if w[0] == "write":
                writes.append(tuple(int(x) for x in w[1:5]))
            elif w[0] == "open":
                opens.append((int(w[1]), int(w[2])))
    return writes, opens


def picks(writes, opens, how):
    if how == "all":
        return [w[0] for w in writes]
    chosen = set()
    starts = sorted(opens)
    for k, (before, size) in enumerate(starts):
        end = starts[k + 1][0] if k + 1 < len(starts) else len(writes)
        if before < end:
            chosen.add(before + 1)  # the output's first write
        for n, offset, _, _ in writes[before:end]:
            if offset < size:
                chosen.add(n)
                if n + 1 <= len(writes):
                    chosen.add(n + 1)
    return sorted(chosen)


def outputs_done(opens, total, kill_at):
    """The outputs whose every write came before write KILL_AT, when every
    output opens the file (the creation's open first); None otherwise.
    Opens that no write separates open it for the same step (the run's
    creating open, then the library's opens through its descriptor)."""
    starts = sorted({b for b, _ in opens})
    if len(starts) < 2:
        return None
    ends = starts[2:] + [total]
    return sum(1 for e in ends if e < kill_at)


def values_of(path):
    """Every dataset of the file: name -> (array, indexed by output)."""
    found = {}
    with H5PY, h5py.File(path, "r") as f:
        def visit(name, obj):
            if isinstance(obj, h5py.Dataset):
                by_output = obj.maxshape[0] is None
                found[name] = (obj[()], by_output)
        f.visititems(visit)
    return found


def same(a, b):
    if a.dtype.kind == "f":
        return a.shape == b.shape and numpy.array_equal(a, b, equal_nan=True)
    return a.shape == b.shape and numpy.array_equal(a, b)


def check_reads(path, reference, least, h5dump):
    """Why the file at PATH does not read as the undisturbed run's first
    outputs (None when it does), at least LEAST outputs in it."""
    if h5dump and subprocess.run(["h5dump", path], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL).returncode != 0:
        return "opens and then does not read (h5dump)"
    try:
        got = values_of(path)
    except Exception as e:  # noqa: BLE001 - any failure to read is the verdict
        return "opens and then does not read (h5py: %s)" % e
    times = [k for k in got if k.endswith("/times")]
    if len(times) != 1:
        return "no times dataset"
    n = len(got[times[0]][0])
    if least is not None and not least <= n <= least + 1:
        return "times holds %d outputs, %d were completed" % (n, least)
    if set(got) != set(reference):
        return "datasets %s, the undisturbed run's %s" % (sorted(got), sorted(reference))
    for name, (value, by_output) in got.items():
        ref = reference[name][0]
        if not by_output:
            if not same(value, ref):
                return "table %s differs" % name
            continue
        if len(value) < n:
            return "%s holds %d rows, times %d" % (name, len(value), n)
        if len(value) > len(ref):
            return "%s holds %d rows, the undisturbed run %d" % (name, len(value), len(ref))
        for row in range(len(value)):
            if not same(value[row], ref[row]):
                return "%s row %d is not the undisturbed run's" % (name, row + 1)
    return None


def refusal(path, h5dump):
    """The library's message when its default open refuses the file at
    PATH; None when the file opens."""
    if h5dump:
        opened = subprocess.run(["h5dump", "-H", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return None if opened.returncode == 0 else opened.stderr.decode(errors="replace")
    try:
        with H5PY, h5py.File(path, "r"):
            return None
    except OSError as e:
        return str(e)


# What the default open says of a file marked as being written.
REFUSALS = ("unable to open file", "file is already open for write")


def verdict(path, earlier_stat, earlier_bytes, reference, least, h5dump):
    """The kind of file the kill left at PATH, or the failure's text."""
    if not os.path.exists(path):
        return None, "no file"
    st = os.stat(path)
    if (st.st_dev, st.st_ino) == earlier_stat:
        with open(path, "rb") as f:
            return ("earlier", None) if f.read() == earlier_bytes else (None, "the earlier file changed")
    refused = refusal(path, h5dump)
    if refused is None:
        why = check_reads(path, reference, least, h5dump)
        return ("reads", None) if why is None else (None, why)
    if not any(r in refused for r in REFUSALS):
        return None, "refused without the library's message: %s" % refused
    if subprocess.run(["h5clear", "-s", "--increment=0", path], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        return None, "h5clear failed"
    why = check_reads(path, reference, least, h5dump)
    return ("recovered", None) if why is None else (None, "after h5clear: " + why)


CSV_HEADER_LINES = 3


def csv_rows(path):
    """The bytes of the CSV file at PATH and its rows (the lines after the
    header), None when the file ends in part of a line; no rows when there
    is no file or an empty one."""
    if not os.path.exists(path):
        return b"", []
    with open(path, "rb") as f:
        data = f.read()
    if not data:
        return data, []
    return data, data.split(b"\n")[CSV_HEADER_LINES:-1] if data.endswith(b"\n") else None


def case_of(name):
    """The case number of a per-case TMD file's name; None for another."""
    found = re.search(r"_PAR(\d{4})_", name)
    return int(found.group(1)) if found else None


def outputs_in(path, kind):
    """The output times the kill left in the TMD file at PATH: none in the
    earlier file, else the length of its times (read after the verdict)."""
    if kind == "earlier":
        return 0
    got = values_of(path)
    return len(got[[k for k in got if k.endswith("/times")][0]][0])


def check_csv(folder, csv, reference_rows, case, outputs):
    """Why the CSV table CSV in FOLDER is not what a kill may leave (None
    when it is), the TMD file of CASE (None: of no case) holding OUTPUTS
    output times."""
    data, rows = csv_rows(os.path.join(folder, csv))
    if rows is None:
        return "%s ends in part of a line" % csv
    if rows != reference_rows[:len(rows)]:
        return "%s holds a row the undisturbed run did not write" % csv
    if case is None:
        return None
    number = b"%d" % case
    mine = sum(1 for r in rows if r.split(b",", 1)[0] == number)
    if not outputs - 1 <= mine <= outputs:
        return "%s holds %d rows of case %d, its TMD file %d outputs" % (csv, mine, case, outputs)
    before = [r for r in reference_rows if int(r.split(b",", 1)[0]) < case]
    if rows[:len(before)] != before:
        return "%s lacks rows of the cases before %d" % (csv, case)
    return None


# What every kill of one file needs (set in each worker process).
CONTEXT = None


def set_context(context):
    global CONTEXT
    CONTEXT = context


def kill(n):
    """Runs the program killed before write N; (N, the kind, why not)."""
    args, name, work, ref, reference, writes, opens, csvs = CONTEXT
    folder = os.path.join(work, "kill-%d" % n)
    shutil.copytree(args.folder, folder)
    target = os.path.join(folder, name)
    shutil.copyfile(os.path.join(ref, name), target)
    st = os.stat(target)
    with open(target, "rb") as f:
        earlier = f.read()
    status = run(args.program, folder, args.preload, name, kill_at=n)
    if status != -9:
        return n, None, "not killed (status %d)" % status
    kind, why = verdict(target, (st.st_dev, st.st_ino), earlier, reference,
                        outputs_done(opens, len(writes), n), args.h5dump)
    for csv, reference_rows in csvs.items():
        if kind:
            case = args.case if args.case is not None else case_of(name)
            why = check_csv(folder, csv, reference_rows, case, outputs_in(target, kind))
            if why:
                kind = None
    if kind:
        shutil.rmtree(folder)
    return n, kind, why


def kill_runs(args, name, work):
    ref = os.path.join(work, "reference")
    shutil.copytree(args.folder, ref)
    log = os.path.join(work, "trace")
    status = run(args.program, ref, args.preload, name, log=log)
    if status != 0:
        sys.exit("%s: the undisturbed run ended with status %d" % (name, status))
    reference = values_of(os.path.join(ref, name))
    writes, opens = trace_of(log)
    counts = dict.fromkeys(KINDS, 0)
    failures = []

    csvs = {}
    for csv in args.csv:
        _, rows = csv_rows(os.path.join(ref, csv))
        if not rows:
            sys.exit("%s: the undisturbed run wrote no rows to %s" % (name, csv))
        csvs[csv] = rows
    context = (args, name, work, ref, reference, writes, opens, csvs)
    # Processes, not threads: each reads its files with h5py, which lets one
    # thread of a process into the library at a time.
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs, initializer=set_context,
                                                initargs=(context,)) as pool:
        for n, kind, why in pool.map(kill, picks(writes, opens, args.pick), chunksize=4):
            if kind:
                counts[kind] += 1
            else:
                failures.append((n, why))
    print("%s: %d writes, %d outputs; kills %d: %s; failures %d" %
          (name, len(writes), len(reference[[k for k in reference if k.endswith("/times")][0]][0]),
           sum(counts.values()) + len(failures), ", ".join("%s %d" % (k, counts[k]) for k in KINDS),
           len(failures)))
    for n, why in failures:
        print("  killed before write %d: %s" % (n, why))
    return not failures


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", required=True)
    p.add_argument("--folder", required=True)
    p.add_argument("--preload", required=True)
    p.add_argument("--name", action="append", required=True)
    p.add_argument("--pick", choices=["all", "changes"], default="all")
    p.add_argument("--jobs", type=int, default=os.cpu_count(), help="runs at once")
    p.add_argument("--h5dump", action="store_true",
                   help="open and read with h5dump too (h5py alone otherwise; both use the installed library)")
    p.add_argument("--work", help="where the runs' folders go (kept); a temporary folder otherwise")
    p.add_argument("--csv", action="append", default=[], help="a CSV table of the run to check too")
    p.add_argument("--case", type=int, help="the case whose output times the files NAME hold")
    args = p.parse_args()
    args.program = os.path.abspath(args.program)
    args.preload = os.path.abspath(args.preload)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="tmd-kills-")
    ok = True
    try:
        for name in args.name:
            sub = os.path.join(work, name)
            os.makedirs(sub)
            ok = kill_runs(args, name, sub) and ok
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
