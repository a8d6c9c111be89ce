#!/usr/bin/python3
"""Reads back the TMD file that the test program TMDMOD wrote (run with its
default constants) with h5py alone, and checks it against the file layout
and against the values the program printed on its listing.

Usage: /usr/bin/python3 check_tmd.py DIR   (DIR holds TMDMOD.TMD and the
listing in listing.txt). Exit status 0 when every check passes.

The model (tests/programs/tmd/model.cpp):
  submodels TMDMOD (1), PANEL (2, child of 1), CELL (3, child of 2)
  thermal nodes, internal order: TMDMOD 1 2 3 4(B), PANEL 10 11, CELL 20(C) 21
  fluid nodes CELL 1 2 3, links 1->2 and 2->3
  GL: 1-2 (0.5), 1-2 (0.25), 2-3, inter 3-PANEL:10, PANEL 10-11, CELL 21-fluid 2
  GF: 1->3 (first node the lower), 4->2 (first node the higher); GR 3-4
  user defined entities: real TPLUS, TPLUS_HALF_ENTITY1; integer COUNT;
  character NOTE.
"""
import re
import sys

import h5py
import numpy as np

FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)


def string_type(tid, size):
    check(tid.get_class() == h5py.h5t.STRING, "string class")
    check(tid.get_size() == size, f"string size {tid.get_size()} != {size}")
    check(tid.get_strpad() == h5py.h5t.STR_SPACEPAD, "space padding")
    check(tid.get_cset() == h5py.h5t.CSET_ASCII, "ASCII")


def raw(obj_id, shape, size, read):
    """The bytes as the file stores them (h5py's own conversion would turn
    the blank padding into NUL padding)."""
    buf = np.zeros(shape, dtype=np.dtype(("V", size)))
    read(buf, obj_id.get_type())
    return buf


def attribute(obj, name, size, value):
    aid = h5py.h5a.open(obj.id, name.encode())
    string_type(aid.get_type(), size)
    check(aid.shape == (1,), f"attribute {name} shape {aid.shape}")
    text = bytes(raw(aid, (1,), size, lambda b, t: aid.read(b, mtype=t))[0]).decode("ascii")
    if value is not None:
        check(text == value.ljust(size), f"attribute {name}: {text!r}")
    return text


def dataset(f, path, dtype, shape, maxshape, chunks):
    check(path in f, f"{path} missing")
    if path not in f:
        return None
    d = f[path]
    if isinstance(dtype, int):
        string_type(d.id.get_type(), dtype)
    else:
        check(d.dtype == np.dtype(dtype), f"{path} dtype {d.dtype}")
    check(d.shape == shape, f"{path} shape {d.shape} != {shape}")
    check(d.maxshape == maxshape, f"{path} maxshape {d.maxshape} != {maxshape}")
    check(d.chunks == chunks, f"{path} chunks {d.chunks} != {chunks}")
    check(d.compression == "gzip" and d.compression_opts == 1, f"{path} deflate level 1")
    check(d.id.get_create_plist().get_fill_time() == h5py.h5d.FILL_TIME_ALLOC, f"{path} fill time")
    return d


def stored(d):
    """A string dataset's elements as stored, blanks included."""
    size = d.id.get_type().get_size()
    buf = raw(d.id, d.shape, size, lambda b, t: d.id.read(h5py.h5s.ALL, h5py.h5s.ALL, b, mtype=t))
    return np.vectorize(lambda v: bytes(v).decode("ascii"), otypes=[object])(buf)


def texts(d):
    return list(stored(d))


def printed(listing):
    """The values printed at each output: a list of dicts {(what, i): (value, letter)}."""
    outputs = []
    for line in open(listing, encoding="ascii"):
        m = re.match(r"^ TMD (\w+)\s+(\d+)\s+(\S+) ?(.?)", line.rstrip("\n"))
        if not m:
            continue
        what, i, value, letter = m.group(1), int(m.group(2)), float(m.group(3)), m.group(4)
        if what == "TIMEN":
            outputs.append({})
        outputs[-1][(what, i)] = (value, letter)
    return outputs


def main(directory):
    outs = printed(f"{directory}/listing.txt")
    t = len(outs)
    check(t == 3, f"{t} outputs printed")
    f = h5py.File(f"{directory}/TMDMOD.TMD", "r")
    s = f["AnalysisSet1"]
    g = s["DataGroup1"]

    # The object tree and the seven attributes.
    check(sorted(f.keys()) == ["AnalysisSet1"], f"root holds {list(f.keys())}")
    check(sorted(f.attrs.keys()) == ["Description", "FileVersion"], "root attributes")
    check(sorted(s.attrs.keys()) == ["Date", "Description"], "AnalysisSet1 attributes")
    check(sorted(g.attrs.keys()) == ["Description", "KORVEL_version", "Time"], "DataGroup1 attributes")
    attribute(f, "Description", 24, "TMDMOD")
    attribute(f, "FileVersion", 5, "01.00")
    attribute(s, "Description", 24, "TMDMOD")
    date = attribute(s, "Date", 17, None)
    check(len(date) == 17 and date.strip() and date.isascii(), f"Date {date!r}")
    attribute(g, "Description", 100, "Solution number 1")
    attribute(g, "KORVEL_version", 20, "10.4.3")
    tod = attribute(g, "Time", 8, None)
    check(re.match(r"^\d\d:\d\d:\d\d$", tod) is not None, f"Time {tod!r}")

    S, NT, NF = 3, 8, 3
    LRT, LST, LIT, LRF, LSF, LIF = 18, 3, 1, 23, 6, 1
    A = "AnalysisSet1/"
    D = A + "DataGroup1/"
    U = None  # unlimited
    # "times" and the data datasets hold one output time per chunk (the file
    # is flushed after every output time).
    T1 = 1

    # "models": the compound and its rows.
    m = f[A + "models"]
    check(m.shape == (S,) and m.maxshape == (S,) and m.chunks == (S,), "models shape")
    check(m.dtype.itemsize == 2502, f"models size {m.dtype.itemsize}")
    check([m.dtype.fields[k][1] for k in ("modelName", "parentId", "modelPath")] == [0, 24, 28], "offsets")
    check(m.dtype.fields["parentId"][0] == np.dtype("<i4"), "parentId int32")
    check(m.compression == "gzip" and m.compression_opts == 1, "models deflate")
    records = [bytes(v) for v in raw(m.id, (S,), 2502,
                                     lambda b, t: m.id.read(h5py.h5s.ALL, h5py.h5s.ALL, b, mtype=t))]
    check([r[:24].decode() for r in records] == [n.ljust(24) for n in ("TMDMOD", "PANEL", "CELL")],
          "model names")
    check(list(m[()]["parentId"]) == [0, 1, 2], "parents")
    check([r[28:].decode() for r in records] ==
          [p.ljust(2474) for p in ("TMDMOD", "TMDMOD:PANEL", "TMDMOD:PANEL:CELL")], "model paths")

    # Every other dataset.
    dataset(f, D + "times", "<f8", (t,), (U,), (T1,))
    tn = dataset(f, A + "thermalNodes", "<i4", (NT, 2), (NT, 2), (NT, 2))
    fn = dataset(f, A + "fluidNodes", "<i4", (NF, 2), (NF, 2), (NF, 2))
    tra = dataset(f, A + "thermalNodesRealAttributes", 27, (LRT,), (LRT,), (10,))
    trd = dataset(f, D + "thermalNodesRealData", "<f8", (t, NT, LRT), (U, NT, LRT), (T1, NT, LRT))
    tsa = dataset(f, A + "thermalNodesStringAttributes", 27, (LST,), (LST,), (LST,))
    tsd = dataset(f, D + "thermalNodesStringData", 24, (t, NT, LST), (U, NT, LST), (T1, NT, LST))
    tia = dataset(f, A + "thermalNodesIntegerAttributes", 27, (LIT,), (LIT,), (LIT,))
    tid = dataset(f, D + "thermalNodesIntegerData", "<i4", (t, NT, LIT), (U, NT, LIT), (T1, NT, LIT))
    fra = dataset(f, A + "fluidNodesRealAttributes", 27, (LRF,), (LRF,), (10,))
    frd = dataset(f, D + "fluidNodesRealData", "<f8", (t, NF, LRF), (U, NF, LRF), (T1, NF, LRF))
    fsa = dataset(f, A + "fluidNodesStringAttributes", 27, (LSF,), (LSF,), (LSF,))
    fsd = dataset(f, D + "fluidNodesStringData", 24, (t, NF, LSF), (U, NF, LSF), (T1, NF, LSF))
    fia = dataset(f, A + "fluidNodesIntegerAttributes", 27, (LIF,), (LIF,), (LIF,))
    fid = dataset(f, D + "fluidNodesIntegerData", "<i4", (t, NF, LIF), (U, NF, LIF), (T1, NF, LIF))
    tables = {}
    for kind, n in (("GL", 6), ("GR", 1), ("GF", 2), ("M_GP", 2)):
        tables[kind] = dataset(f, A + "conductors" + kind, "<i4", (n, 4), (n, 4), (n, 4))
    data = {}
    for kind, n in (("GL", 6), ("GR", 1), ("GF", 2), ("M", 2), ("GP", 2)):
        data[kind] = dataset(f, D + "conductorData" + kind, "<f8", (t, n, 2), (U, n, 2), (T1, n, 2))
    check("conductorsGV" not in s and "conductorDataGV" not in g, "no GV tables")
    expected = {"models", "thermalNodes", "fluidNodes", "DataGroup1"} | {
        f"{k}NodesRealAttributes" for k in ("thermal", "fluid")} | {
        f"{k}NodesStringAttributes" for k in ("thermal", "fluid")} | {
        f"{k}NodesIntegerAttributes" for k in ("thermal", "fluid")} | {
        "conductors" + k for k in ("GL", "GR", "GF", "M_GP")}
    check(set(s.keys()) == expected, f"AnalysisSet1 holds {sorted(s.keys())}")
    check(len(g.keys()) == 1 + 6 + 5, f"DataGroup1 holds {sorted(g.keys())}")
    # The rule behind the shapes: whatever grows by output time is stored one
    # output time per chunk, so that a flush never rewrites a chunk on disk.
    for name in g.keys():
        d = g[name]
        if d.maxshape[0] is None:
            check(d.chunks is not None and d.chunks[0] == 1, f"{name}: chunks {d.chunks} span output times")
    if FAILURES:
        return

    # Attribute-name lists: in the order the TMD layout fixes, each cut to 27
    # characters.
    check(texts(tra) == [n.ljust(27) for n in (
        "Temperature", "Capacitance", "Total_Albedo_Heat_Source", "Total_Earth_Heat_Source",
        "Total_Internal_Heat_Source", "Total_Rest_Heat_Source", "Total_Solar_Heat_Source", "Area",
        "Solar_Absorptivity", "Infra-Red_Emissivity", "Incident_Albedo_Heat_Source",
        "Incident_Earth_Heat_Source", "Incident_Solar_Heat_Source", "X_Coordinate", "Y_Coordinate",
        "Z_Coordinate", "TPLUS", "TPLUS_HALF_ENTITY1")], f"thermal real names {texts(tra)}")
    check(texts(fra) == [n[:27].ljust(27) for n in (
        "Temperature", "Heat_Transfer_Area", "Equivalent_Diameter", "Length", "Static_Pressure",
        "Specific_Enthalpy", "Wall_Surface_Roughness", "Internal_Heat_Source", "Mass_Source",
        "Specific_Enthalpy_Of_Mass_Source", "Temperature_Of_Mass_Source", "X_Coordinate", "Y_Coordinate",
        "Z_Coordinate", "Vapour_Quality", "Cross-sectional_Flow_Area", "Nodal_Volume", "Relative_Humidity",
        "Mass_Source_Specific_Humidity", "Node_Compliance", "Partial_Derivative_@V/@t", "TPLUS",
        "TPLUS_HALF_ENTITY1")], f"fluid real names {texts(fra)}")
    check(texts(fra)[9] == "Specific_Enthalpy_Of_Mass_S", "27-character cut")
    check(texts(tsa) == [n.ljust(27) for n in ("Type", "Label", "NOTE")], "thermal string names")
    check(texts(fsa) == [n.ljust(27) for n in (
        "Type", "Label", "Fluid_Type", "Flow_Regime", "Fluid_State_Descriptor", "NOTE")], "fluid string names")
    check(texts(tia) == ["COUNT".ljust(27)] and texts(fia) == ["COUNT".ljust(27)], "integer names")

    # Node rows: user number and submodel, in internal order.
    check(tn[()].tolist() == [[1, 1], [2, 1], [3, 1], [4, 1], [10, 2], [11, 2], [20, 3], [21, 3]], "thermal rows")
    check(fn[()].tolist() == [[1, 3], [2, 3], [3, 3]], "fluid rows")

    # Conductor rows: (from id, to id, sequence, submodel) and the printed
    # conductor each row stands for (sign -1: the value is negated).
    rows = {
        "GL": ([[1, 2, 1, 1], [1, 2, 2, 1], [2, 3, 1, 1], [3, 5, 1, 1], [5, 6, 1, 2], [-2, 8, 1, 3]],
               [("GL", 1, 1), ("GL", 2, 1), ("GL", 3, 1), ("GL", 4, 1), ("GL", 5, 1), ("GL", 6, 1)]),
        "GR": ([[3, 4, 1, 1]], [("GR", 1, 1)]),
        "GF": ([[1, 3, 1, 1], [2, 4, 1, 1]], [("GF", 1, -1), ("GF", 2, 1)]),
        "M_GP": ([[-1, -2, 1, 3], [-2, -3, 1, 3]], None),
    }
    for kind, (expect, _) in rows.items():
        check(tables[kind][()].tolist() == expect, f"conductors{kind} rows {tables[kind][()].tolist()}")

    # The data of each output time against the printed values.
    check(list(f[D + "times"][()]) == [o[("TIMEN", 0)][0] for o in outs], "times")
    status = {"A": 1.0}
    tsd_, fsd_ = stored(tsd), stored(fsd)
    for s_, o in enumerate(outs):
        for k in range(NT):
            value, letter = o[("T", k + 1)]
            check(trd[s_, k, 0] == value, f"T of row {k + 1} at output {s_ + 1}")
            check(np.isclose(trd[s_, k, 16], value + 0.25) and np.isclose(trd[s_, k, 17], value + 0.5),
                  "real user entities")
            check(tsd_[s_, k, 0] == letter.ljust(24), f"Type of row {k + 1}")
            check(tsd_[s_, k, 2] == f"note-{s_}".ljust(24), "NOTE")
            check(tid[s_, k, 0] == 100 * s_ + k + 1, "COUNT")
        check(tsd_[s_, 0, 1] == f"one-{s_}".ljust(24), "label of node 1")
        for k in range(NF):
            value, letter = o[("FT", k + 1)]
            check(frd[s_, k, 0] == value, f"FT of fluid row {k + 1}")
            check(np.isclose(frd[s_, k, 21], value - 0.25), "fluid real user entity")
            check(fsd_[s_, k, 0] == letter.ljust(24), "fluid Type")
            check(fid[s_, k, 0] == -(100 * s_ + k + 1), "fluid COUNT")
        check(fsd_[s_, 0, 2] == "WATER".ljust(24), "Fluid_Type")
        check(fsd_[s_, 0, 3] == "ABC".ljust(24), "Flow_Regime of three letters")
        check(fsd_[s_, 0, 4] == "LIQ".ljust(24), "Fluid_State_Descriptor")
        for kind in ("GL", "GR", "GF"):
            for r, (what, i, sign) in enumerate(rows[kind][1]):
                value, letter = o[(what, i)]
                check(data[kind][s_, r, 0] == sign * value, f"{kind} row {r + 1} value at output {s_ + 1}")
                check(data[kind][s_, r, 1] == status.get(letter, -2.0), f"{kind} row {r + 1} status")
        for kind in ("M", "GP"):
            for r in range(2):
                value, letter = o[(kind, r + 1)]
                check(np.isclose(data[kind][s_, r, 0], value), f"{kind} row {r + 1} value")
                check(data[kind][s_, r, 1] == status.get(letter, -2.0), f"{kind} row {r + 1} status")
    check(data["GL"][0, 2, 1] == 1.0 and data["GL"][1, 2, 1] == -2.0, "a conductor switched off")


if __name__ == "__main__":
    main(sys.argv[1])
    for failure in FAILURES:
        print("FAILED:", failure)
    print("checks failed" if FAILURES else "all checks passed")
    sys.exit(1 if FAILURES else 0)
