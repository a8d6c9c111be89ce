#!/usr/bin/env python3
"""Checks that the runtime's folders include each other in the order that
docs/architecture.md gives.

The order is the folder table of docs/architecture.md, listed from the bottom
up: its first cell names a folder (`store/`) or a file (`model_program.hpp`)
under runtime/. A file belongs to the longest entry that holds it, so a
subfolder is part of its parent's level unless the table lists it on a row of
its own. A file may include files of its own level and of the levels listed
before it; any other quoted include must be listed under "## Allowed pairs" as

    - `from` -> `to`: the reason

(an arrow "->" or "→"), where each side is a file or, ending in "/", a folder
with its subfolders. Also refused: a table row or an allowed pair that names
nothing in the tree, a file under runtime/ that no row holds, and a quoted
include that names no file.

A header named `*_impl.hpp` holds what the files of its own folder share:
a file of any other folder (a subfolder or the parent included) that
includes one is refused as well.

Usage: check_layers.py [--root DIR]   check the tree at DIR (default: this
                                      script's repository)
       check_layers.py --self-test    check the checker on small trees
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
from pathlib import Path

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")
PAIR = re.compile(r"^-\s+`([^`]+)`\s*(?:->|→)\s*`([^`]+)`\s*:\s*(\S.*)$")


class Layers:
    def __init__(self, order, pairs):
        self.order = order  # entries, bottom first
        self.pairs = pairs  # (from, to, reason)

    def level(self, path):
        """Index of the longest table entry holding `path`, or None."""
        best = None
        for i, entry in enumerate(self.order):
            holds = path.startswith(entry) if entry.endswith("/") else path == entry
            if holds and (best is None or len(entry) > len(self.order[best])):
                best = i
        return best


def matches(pattern, path):
    return path.startswith(pattern) if pattern.endswith("/") else path == pattern


def read_layers(doc):
    """The folder table and the allowed pairs of the architecture document."""
    order, pairs, errors = [], [], []
    in_table = in_pairs = False
    for number, line in enumerate(doc.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("| folder |"):
            in_table = True
            continue
        if in_table:
            if not line.startswith("|"):
                in_table = False
            elif not line.startswith("| ---"):
                m = ROW.match(line)
                if m:
                    order.append(m.group(1))
                else:
                    errors.append(f"{doc}:{number}: a table row without a `folder/` or `file` cell")
        if line.startswith("## "):
            in_pairs = line.strip() == "## Allowed pairs"
            continue
        if in_pairs and line.startswith("- "):
            m = PAIR.match(line)
            if m:
                pairs.append((m.group(1), m.group(2), m.group(3)))
            else:
                errors.append(f"{doc}:{number}: an allowed pair not of the form - `from` -> `to`: reason")
    if not order:
        errors.append(f"{doc}: no folder table (a header row \"| folder | ...\")")
    return Layers(order, pairs), errors


def sources(runtime):
    for dirpath, _, names in os.walk(runtime):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                full = Path(dirpath) / name
                yield full.relative_to(runtime).as_posix(), full


def resolve(runtime, including, target):
    """The include's path under runtime/, as the compiler finds it: from
    runtime/ or from the including file's folder."""
    for candidate in (Path(target), Path(including).parent / target):
        full = runtime / candidate
        if full.is_file():
            return Path(os.path.normpath(candidate)).as_posix()
    return None


def check(root):
    runtime = root / "runtime"
    layers, errors = read_layers(root / "docs" / "architecture.md")
    for entry in layers.order:
        target = runtime / entry
        if not (target.is_dir() if entry.endswith("/") else target.is_file()):
            errors.append(f"docs/architecture.md: the table lists `{entry}`, which runtime/ does not hold")
    used = set()
    for path, full in sources(runtime):
        mine = layers.level(path)
        if mine is None:
            errors.append(f"runtime/{path}: no row of the folder table holds it")
            continue
        for number, line in enumerate(full.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(runtime, path, m.group(1))
            if target is None:
                errors.append(f"runtime/{path}:{number}: includes \"{m.group(1)}\", which runtime/ does not hold")
                continue
            theirs = layers.level(target)
            if theirs is None or theirs <= mine:
                continue
            allowed = [p for p in layers.pairs if matches(p[0], path) and matches(p[1], target)]
            if allowed:
                used.update(allowed)
                continue
            errors.append(
                f"runtime/{path}:{number}: includes \"{m.group(1)}\" against the order: "
                f"`{layers.order[mine]}` is listed before `{layers.order[theirs]}`"
            )
    for pair in layers.pairs:
        if pair not in used:
            errors.append(f"docs/architecture.md: the allowed pair `{pair[0]}` -> `{pair[1]}` is used by no include")
    return errors


def check_impl_headers(root):
    """Includes of a `*_impl.hpp` from a file outside the header's folder."""
    runtime = root / "runtime"
    errors = []
    for path, full in sources(runtime):
        for number, line in enumerate(full.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(runtime, path, m.group(1))
            if target is None or not target.endswith("_impl.hpp"):
                continue
            if Path(target).parent != Path(path).parent:
                errors.append(
                    f"runtime/{path}:{number}: includes \"{m.group(1)}\", a header of another folder's "
                    f"internals (`{Path(target).parent.as_posix()}/`)"
                )
    return errors


def self_test_impl_headers():
    """The `*_impl.hpp` check on small trees."""
    cases = [
        ("an internal header of the file's own folder", {"a/x_impl.hpp": [], "a/x.cpp": ["a/x_impl.hpp"],
                                                         "a/y.cpp": ["x_impl.hpp"]}, []),
        ("an internal header of another folder", {"a/x_impl.hpp": [], "b/y.cpp": ["a/x_impl.hpp"]},
         ["runtime/b/y.cpp:1: includes \"a/x_impl.hpp\""]),
        ("an internal header of a subfolder", {"a/s/x_impl.hpp": [], "a/y.cpp": ["a/s/x_impl.hpp"]},
         ["runtime/a/y.cpp:1:"]),
        ("an internal header of the parent, by a relative path",
         {"a/x_impl.hpp": [], "a/s/y.cpp": ["a/s/y.hpp", "../x_impl.hpp"], "a/s/y.hpp": []},
         ["runtime/a/s/y.cpp:2:"]),
        ("a public header of another folder", {"a/x.hpp": [], "b/y.cpp": ["a/x.hpp"]}, []),
    ]
    failed = 0
    for name, files, expected in cases:
        root = Path(tempfile.mkdtemp(prefix="check_impl_"))
        for f, includes in files.items():
            full = root / "runtime" / f
            full.parent.mkdir(parents=True, exist_ok=True)
            full.write_text("".join(f'#include "{i}"\n' for i in includes), encoding="utf-8")
        errors = check_impl_headers(root)
        shutil.rmtree(root)
        ok = len(errors) == len(expected) and all(any(e in x for x in errors) for e in expected)
        print(f"{'ok' if ok else 'FAILED'}: {name}")
        if not ok:
            failed += 1
            print("   expected:", expected, "\n   found:", errors)
    return failed


def self_test():
    """The checker on small trees: the order, subfolders, allowed pairs and
    the refusals each find what they should."""
    doc_head = "# A\n\n| folder | what it holds |\n| --- | --- |\n"

    def tree(files, rows, pairs=()):
        root = Path(tempfile.mkdtemp(prefix="check_layers_"))
        text = doc_head + "".join(f"| `{r}` | x |\n" for r in rows)
        text += "\nOther text.\n\n## Allowed pairs\n\n" + "".join(f"- `{a}` -> `{b}`: why\n" for a, b in pairs)
        text += "\n## After\n\n- `x/` -> `y/`: not a pair, another section\n"
        (root / "docs").mkdir()
        (root / "docs" / "architecture.md").write_text(text, encoding="utf-8")
        for name, includes in files.items():
            f = root / "runtime" / name
            f.parent.mkdir(parents=True, exist_ok=True)
            f.write_text("".join(f'#include "{i}"\n' for i in includes) + "#include <vector>\n", encoding="utf-8")
        return root

    base = {"low/a.hpp": [], "low/a.cpp": ["low/a.hpp"], "top.hpp": [], "high/b.hpp": ["low/a.hpp", "top.hpp"],
            "high/deep/c.cpp": ["high/b.hpp", "low/a.hpp"], "high/own/d.hpp": ["high/b.hpp"]}
    rows = ["top.hpp", "low/", "high/", "high/own/"]
    cases = [
        ("a tree in the order", base, rows, [], []),
        ("an include against the order", {**base, "low/a.cpp": ["high/b.hpp"]}, rows, [],
         ["low/a.cpp:1: includes \"high/b.hpp\" against the order"]),
        ("an unlisted subfolder is its parent's level", {**base, "low/a.cpp": ["high/deep/c.cpp"]}, rows, [],
         ["low/a.cpp:1: includes \"high/deep/c.cpp\" against the order"]),
        ("a listed subfolder is a level of its own", {**base, "high/b.hpp": ["high/own/d.hpp"]}, rows, [],
         ["high/b.hpp:1: includes \"high/own/d.hpp\" against the order"]),
        ("an allowed pair by file", {**base, "low/a.cpp": ["high/b.hpp"]}, rows, [("low/a.cpp", "high/b.hpp")], []),
        ("an allowed pair by folder", {**base, "low/a.cpp": ["high/deep/c.cpp"]}, rows, [("low/", "high/")], []),
        ("an allowed pair for another file", {**base, "low/a.cpp": ["high/b.hpp"]}, rows,
         [("low/a.hpp", "high/")], ["against the order", "used by no include"]),
        ("a stale allowed pair", base, rows, [("low/", "high/")], ["`low/` -> `high/` is used by no include"]),
        ("a file no row holds", {**base, "other/e.hpp": []}, rows, [], ["runtime/other/e.hpp: no row"]),
        ("a row naming nothing", base, rows + ["gone/"], [], ["lists `gone/`"]),
        ("an include naming nothing", {**base, "low/a.cpp": ["low/missing.hpp"]}, rows, [],
         ["includes \"low/missing.hpp\", which runtime/ does not hold"]),
        ("an include from the file's own folder", {**base, "high/deep/c.cpp": ["../b.hpp", "e.inc"],
                                                   "high/deep/e.inc": []}, rows, [], []),
    ]
    failed = 0
    for name, files, table, pairs, expected in cases:
        root = tree(files, table, pairs)
        errors = check(root)
        shutil.rmtree(root)
        ok = len(errors) == len(expected) and all(any(e in x for x in errors) for e in expected)
        if not expected:
            ok = not errors
        print(f"{'ok' if ok else 'FAILED'}: {name}")
        if not ok:
            failed += 1
            print("   expected:", expected, "\n   found:", errors)
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return 1 if self_test() + self_test_impl_headers() else 0
    errors = check(args.root)
    errors += check_impl_headers(args.root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) or entries against docs/architecture.md's order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
