#!/usr/bin/env python3
"""Checks the GFF files of a run of the test program GFFMOD against the
values it printed.

    check_gff_run.py LISTING FILE [FILE ...]

LISTING holds the program's standard output; its lines beginning " GFF "
give, before every data block the program asked for, the values that block
must hold (" GFF TIME t", then "T model user temperature heatflux icount
\"note\"", "FT model user temperature", "GV index value", "M index flow gp",
"IC model name value", "RC model name value"). The FILEs, in the order the
run wrote them, are read with read_gff.py (the grammar check) and their data
blocks, one after another, must match the printed groups one for one.
Prints what differs and exits with status 1 on any difference.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_gff  # noqa: E402


def real(text):
    return None if text == "NULL" else float(text)


def same(a, b):
    if a is None or b is None:
        return a is None and b is None
    return math.isclose(a, b, rel_tol=1e-5, abs_tol=1e-30)


def printed_groups(listing):
    groups = []
    with open(listing, encoding="ascii", errors="replace") as f:
        for line in f:
            if not line.startswith(" GFF "):
                continue
            words = line[5:].rstrip("\n").split(" ", 1)
            kind, rest = words[0], words[1].strip() if len(words) > 1 else ""
            if kind == "TIME":
                groups.append({"time": real(rest), "T": [], "FT": [], "GV": [], "M": [], "IC": [], "RC": []})
            else:
                groups[-1][kind].append(rest)
    return groups


def check_block(block, group, declared, problems, where):
    def fail(text):
        problems.append("%s: %s" % (where, text))

    if not same(read_gff.value_of(block["time"], {"type": "FLOAT", "name": "Time"}, {}), group["time"]):
        fail("time %s, printed %r" % (block["time"], group["time"]))
    lines = {}
    for ln in block["lines"]:
        lines.setdefault(ln["record"], []).append(ln["values"])

    if "Thermal_Node" in lines:
        nodes = {(v["Model_Name"], v["Node_Number"]): v for v in lines["Thermal_Node"]}
        if len(nodes) != len(group["T"]):
            fail("%d thermal node lines for %d nodes" % (len(nodes), len(group["T"])))
        for text in group["T"]:
            m, n, t, flux, count, note = text.split(None, 5)
            v = nodes.get((int(m), int(n)))
            if v is None:
                fail("no line of thermal node %s %s" % (m, n))
                continue
            note = note[1:-1] or " "
            if not (same(v["Temperature"], real(t)) and same(v["HEATFLUX"], real(flux))
                    and v["ICOUNT"] == int(count) and v["NOTE"] == note):
                fail("thermal node %s %s: %r, printed %s" % (m, n, v, text))
    if "Fluid_Node" in lines:
        nodes = {(v["Model_Name"], v["Node_Number"]): v for v in lines["Fluid_Node"]}
        for text in group["FT"]:
            m, n, t = text.split()
            v = nodes.get((int(m), int(n)))
            if v is None or not same(v["Temperature"], real(t)):
                fail("fluid node %s %s: %r, printed %s" % (m, n, v, t))
    if "Thermal_Conductor" in lines:
        gv = [v for v in lines["Thermal_Conductor"] if v["Type"] == 4]
        if [same(v["Value"], real(text.split()[1])) for v, text in zip(gv, group["GV"])] != [True] * len(group["GV"]) \
                or len(gv) != len(group["GV"]):
            fail("GV values %r, printed %r" % ([v["Value"] for v in gv], group["GV"]))
    if "Fluid_Conductor" in lines:
        m = [v for v in lines["Fluid_Conductor"] if v["Type"] == 5]
        if len(m) != len(group["M"]) or not all(same(v["Value"], real(t.split()[1])) for v, t in zip(m, group["M"])):
            fail("M values %r, printed %r" % ([v["Value"] for v in m], group["M"]))
    for record, key, name_attr, parse in (("Integer_User_Constant", "IC", "Integer_User_Constant_Name", int),
                                          ("Real_User_Constant", "RC", "Real_User_Constant_Name", real)):
        if record not in declared:
            continue
        got = [(v["Model_Name"], v[name_attr], v["Value"]) for v in lines.get(record, [])]
        want = [(int(t.split()[0]), t.split()[1], parse(t.split()[2])) for t in group[key]]
        if len(got) != len(want) or not all(g[0] == w[0] and g[1] == w[1] and
                                            (same(g[2], w[2]) if key == "RC" else g[2] == w[2])
                                            for g, w in zip(got, want)):
            fail("%s: %r, printed %r" % (record, got, want))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    groups = printed_groups(argv[1])
    blocks = []
    problems = []
    for path in argv[2:]:
        try:
            parsed = read_gff.read(path)
        except read_gff.Fault as e:
            problems.append("%s: %s" % (path, e))
            continue
        declared = {r["name"] for r in parsed["header"]["records"]}
        blocks += [(path, i + 1, b, declared) for i, b in enumerate(parsed["blocks"])]
    if not problems and len(blocks) != len(groups):
        problems.append("%d data blocks for %d printed groups" % (len(blocks), len(groups)))
    for (path, i, block, declared), group in zip(blocks, groups):
        check_block(block, group, declared, problems, "%s block %d" % (path, i))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
