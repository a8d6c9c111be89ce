#!/usr/bin/env python3
"""Reads a GFF file by its grammar alone and prints its data blocks as JSON.

    read_gff.py FILE [FILE ...]

Standard library only, and no code of the runtime: the record types, their
attributes, types and value maps are this script's own copy of the file
layout. Every file is checked in full; on the first fault the script prints
"FILE:LINE: what is wrong" to standard error and exits with status 1.

Output: one JSON object per file, {"file", "header", "blocks"}:
  header: {"descriptions": [...], "format": "ASCII",
           "records": [{"number", "name", "attributes": [{"name", "type",
                        "map": {value: text}}]}], "models": {m: path}}
  blocks: [{"time": text, "lines": [{"record": name, "number": n,
            "fields": [text ...], "values": {attribute: value}}]}]
  FLOAT values are numbers or null (NULL), INTEGER values numbers, STRING
  values the text between the quotes.
"""

import json
import re
import sys

F, I, S = "FLOAT", "INTEGER", "STRING"
MODELS = "models"

THERMAL_TYPES = ["D", "B", "X", "C"]
FLUID_TYPES = ["F", "J", "R", "H", "U", "I", "O", "Q", "S", "V", "K"]
STATUS = ["A", "I"]

THERMAL_NODE = [
    ("Time", F, None), ("Model_Name", I, MODELS), ("Node_Number", I, None),
    ("Type", I, THERMAL_TYPES), ("Label", S, None),
] + [(n, F, None) for n in (
    "Temperature", "Capacitance", "Total_Albedo_Heat_Source", "Total_Earth_Heat_Source",
    "Total_Internal_Heat_Source", "Total_Solar_Heat_Source", "Total_Rest_Heat_Source", "Area",
    "Solar_Absorptivity", "Infra-Red_Emissivity", "Incident_Albedo_Heat_Source",
    "Incident_Earth_Heat_Source", "Incident_Solar_Heat_Source", "X_Coordinate", "Y_Coordinate",
    "Z_Coordinate")]

FLUID_NODE = [
    ("Time", F, None), ("Model_Name", I, MODELS), ("Node_Number", I, None),
    ("Type", I, FLUID_TYPES), ("Label", S, None),
] + [(n, F, None) for n in (
    "Temperature", "Heat_Transfer_Area", "Equivalent_Diameter", "Length", "Static_Pressure",
    "Specific_Enthalpy", "Wall_Surface_Roughness", "Internal_Heat_Source", "Mass_Source",
    "Specific_Enthalpy_Of_Mass_Source", "Temperature_Of_Mass_Source", "X_Coordinate",
    "Y_Coordinate", "Z_Coordinate", "Vapour_Quality", "Cross-sectional_Flow_Area", "Nodal_Volume",
    "Relative_Humidity", "Mass_Source_Specific_Humidity", "Node_Compliance",
    "Partial_Derivative_@V/@t")] + [
    ("Fluid_Type", S, None), ("Flow_Regime", S, None), ("Fluid_State_Descriptor", S, None)]


def conductor(types):
    return [("Time", F, None), ("Type", I, types), ("Model_Name_For_Conductors", I, MODELS),
            ("Model_Name_From_Node", I, MODELS), ("From_Node", I, None),
            ("Model_Name_To_Node", I, MODELS), ("To_Node", I, None),
            ("Sequence_Number", I, None), ("Value", F, None), ("Status", I, STATUS)]


def constant(kind, value_type):
    return [("Time", F, None), ("Model_Name", I, MODELS),
            (kind + "_User_Constant_Name", S, None), ("Value", value_type, None)]


# name, attributes, comment before the "Record" line, spare-entity block,
# attributes whose coded value may also be 0
RECORD_TYPES = [
    ("Thermal_Node", THERMAL_NODE, None, True, {"Type"}),
    ("Thermal_Conductor", conductor(["GL", "GR", "GF", "GV"]),
     "We only output 1 of the pairs of 2-way conductors", False, {"Status"}),
    ("Fluid_Node", FLUID_NODE, None, True, {"Type"}),
    ("Fluid_Conductor", conductor(["GL", "GR", "GF", "GP", "M"]),
     "For GL/GR/GF, From_Node is the Fluid node", False, {"Status"}),
    ("Integer_User_Constant", constant("Integer", I), None, False, set()),
    ("Real_User_Constant", constant("Real", F), None, False, set()),
    ("Character_User_Constant", constant("Character", S), None, False, set()),
]

KEYWORD = re.compile(r"^(Description|Format|Record): (.*)$")
COMMENT = re.compile(r"^  Comment: (.*)$")
NUMBER_COMMENT = re.compile(r"^  Comment: This is record type (.{4}) in this file$")
ATTRIBUTE = re.compile(r"^  Attribute: (\S+)  (FLOAT|INTEGER|STRING)$")
MAP = re.compile(r"^        Map: ( \d|\d{2,})  \"(.*)\"$")
REAL = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+|[+-]\d{3})?$")
INTEGER = re.compile(r"^-?\d+$")


class Fault(Exception):
    pass


def right_aligned(text):
    """An integer right-aligned in its columns."""
    if not re.fullmatch(r" *-?\d+", text):
        raise Fault("not a right-aligned integer: %r" % text)
    return int(text)


def split_fields(text):
    """Blank-separated fields; a quoted field ends at the next quote that a
    blank or the end of the line follows."""
    fields, p = [], 0
    while p < len(text):
        if text[p] == '"':
            end = p + 1
            while end < len(text) and not (text[end] == '"' and (end + 1 == len(text) or text[end + 1] == " ")):
                end += 1
            if end >= len(text):
                raise Fault("unterminated string field at column %d" % (p + 1))
            fields.append(text[p:end + 1])
            p = end + 1
        else:
            end = text.find(" ", p)
            end = len(text) if end < 0 else end
            fields.append(text[p:end])
            p = end
        if p < len(text):
            if text[p] != " ":
                raise Fault("fields not separated by a blank at column %d" % (p + 1))
            p += 1
            if p == len(text):
                raise Fault("trailing blank")
    return fields


class Reader:
    def __init__(self, lines):
        self.lines = lines
        self.at = 0

    def peek(self):
        return self.lines[self.at] if self.at < len(self.lines) else None

    def take(self):
        if self.at >= len(self.lines):
            raise Fault("the file ends inside the header")
        self.at += 1
        return self.lines[self.at - 1]


def read_header(r):
    header = {"descriptions": [], "records": [], "models": {}}
    # The run: version, model name (24), date (17), time (8), an optional case.
    while True:
        m = KEYWORD.match(r.peek() or "")
        if not m or m.group(1) != "Description":
            break
        header["descriptions"].append(r.take()[len("Description: "):])
    d = header["descriptions"]
    if len(d) not in (4, 5):
        raise Fault("%d Description lines, not 4 or 5" % len(d))
    if not (d[0].startswith("GFF output from KORVEL v") and len(d[0]) == len("GFF output from KORVEL v") + 20):
        raise Fault("first Description line: %r" % d[0])
    for value, width in zip(d[1:4], (24, 17, 8)):
        if len(value) != width:
            raise Fault("Description %r is not %d characters" % (value, width))
    if r.take() != "Format: ASCII":
        raise Fault("no Format line")

    order = 0  # position in RECORD_TYPES of the last type declared
    number = 0
    spare = None
    while True:
        line = r.peek()
        if line == "End_Header":
            r.take()
            break
        comment = None
        m = COMMENT.match(line or "")
        if m and not NUMBER_COMMENT.match(line):
            comment = m.group(1)
            r.take()
        m = KEYWORD.match(r.take())
        if not m or m.group(1) != "Record":
            raise Fault("expected a Record line")
        name = m.group(2)
        found = [i for i, t in enumerate(RECORD_TYPES) if t[0] == name]
        if not found or found[0] < order:
            raise Fault("record type %r out of the fixed order" % name)
        order = found[0] + 1
        rname, attrs, rcomment, has_spare, zero_ok = RECORD_TYPES[found[0]]
        if comment != rcomment:
            raise Fault("comment before %s: %r" % (name, comment))
        number += 1
        m = NUMBER_COMMENT.match(r.take())
        if not m or right_aligned(m.group(1)) != number:
            raise Fault("record-number comment of %s is not %d" % (name, number))
        declared = []
        for aname, atype, amap in attrs:
            m = ATTRIBUTE.match(r.take())
            if not m or m.group(1) != aname or m.group(2) != atype:
                raise Fault("expected attribute %s %s" % (aname, atype))
            values = {}
            while MAP.match(r.peek() or ""):
                mm = MAP.match(r.take())
                values[right_aligned(mm.group(1))] = mm.group(2)
            if amap == MODELS:
                if sorted(values) != list(range(1, len(values) + 1)) or not values:
                    raise Fault("model map of %s is not 1..n" % aname)
                if header["models"] and values != header["models"]:
                    raise Fault("model maps differ")
                header["models"] = values
            elif amap is not None:
                if values != {i + 1: t for i, t in enumerate(amap)}:
                    raise Fault("map of %s: %r" % (aname, values))
            elif values:
                raise Fault("attribute %s has map lines" % aname)
            declared.append({"name": aname, "type": atype, "map": values, "zero": aname in zero_ok})
        if has_spare:
            block = []
            if COMMENT.match(r.peek() or "") and r.peek() == "  Comment: Spare Nodal Entities":
                r.take()
                while ATTRIBUTE.match(r.peek() or ""):
                    m = ATTRIBUTE.match(r.take())
                    block.append((m.group(1), m.group(2)))
                kinds = [t for _, t in block]
                if not block or kinds != sorted(kinds, key=[F, I, S].index):
                    raise Fault("spare entities not real, integer, character: %r" % block)
            if spare is not None and block != spare:
                raise Fault("the node record types list other spare entities")
            spare = block
            declared += [{"name": n, "type": t, "map": {}, "zero": False} for n, t in block]
        header["records"].append({"number": number, "name": name, "attributes": declared})
    return header


def value_of(field, attr, models):
    t = attr["type"]
    if t == F:
        if field == "NULL":
            return None
        if not REAL.match(field):
            raise Fault("FLOAT field %r of %s" % (field, attr["name"]))
        return float(field.replace("D", "E").replace("d", "e")) if re.search(r"[EeDd]", field) else \
            float(re.sub(r"([+-]\d{3})$", r"E\1", field)) if re.search(r"\d[+-]\d{3}$", field) else float(field)
    if t == I:
        if not INTEGER.match(field):
            raise Fault("INTEGER field %r of %s" % (field, attr["name"]))
        v = int(field)
        coded = models if attr["map"] and attr["map"] == models and attr["name"].startswith("Model_Name") \
            else attr["map"]
        if coded and v not in coded and not (v == 0 and attr["zero"]):
            raise Fault("coded value %d of %s outside its map" % (v, attr["name"]))
        return v
    if len(field) < 3 or field[0] != '"' or field[-1] != '"':
        raise Fault("STRING field %r of %s" % (field, attr["name"]))
    return field[1:-1]


def read_data(r, header):
    by_number = {rec["number"]: rec for rec in header["records"]}
    blocks = []
    while r.peek() is not None:
        lineno = r.at + 1
        line = r.take()
        m = re.match(r"^(\d) (.*)$", line)
        if not m or int(m.group(1)) not in by_number:
            raise Fault("line %d: not a data line of a declared record type" % lineno)
        rec = by_number[int(m.group(1))]
        try:
            fields = split_fields(m.group(2))
            if len(fields) != len(rec["attributes"]):
                raise Fault("%d fields for the %d attributes of %s" % (len(fields), len(rec["attributes"]), rec["name"]))
            values = {a["name"]: value_of(f, a, header["models"]) for f, a in zip(fields, rec["attributes"])}
        except Fault as e:
            raise Fault("line %d: %s" % (lineno, e))
        time = fields[0]
        if not blocks or blocks[-1]["time"] != time:
            blocks.append({"time": time, "lines": []})
        elif blocks[-1]["lines"][-1]["number"] > rec["number"]:
            raise Fault("line %d: record types out of order within the block of time %s" % (lineno, time))
        blocks[-1]["lines"].append({"record": rec["name"], "number": rec["number"], "fields": fields,
                                    "values": values})
    # Every block holds the same lines of each record type.
    shapes = [[(ln["number"]) for ln in b["lines"]] for b in blocks]
    for b, shape in zip(blocks, shapes):
        if shape != shapes[0]:
            raise Fault("the block of time %s is not complete" % b["time"])
    return blocks


def read(path):
    with open(path, encoding="ascii", newline="\n") as f:
        text = f.read()
    if text and not text.endswith("\n"):
        raise Fault("the last line has no line end")
    r = Reader(text.split("\n")[:-1] if text else [])
    try:
        header = read_header(r)
    except Fault as e:
        raise Fault("line %d: %s" % (r.at, e))
    return {"file": path, "header": header, "blocks": read_data(r, header)}


def main(argv):
    out = []
    for path in argv[1:]:
        try:
            out.append(read(path))
        except (Fault, UnicodeDecodeError, OSError) as e:
            sys.stderr.write("%s: %s\n" % (path, e))
            return 1
    json.dump(out, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
