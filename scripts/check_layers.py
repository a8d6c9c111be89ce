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

A check of its own (literal_fatal) refuses a SETERX call under runtime/ with
the literal severity 4 outside the reporter, diagnostics/seterx.cpp: a FATAL
ERROR goes through fatal() or solver::node_fatal(), which do not return.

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
    return run_file_cases(
        [(name, {f: "".join(f'#include "{i}"\n' for i in includes) for f, includes in files.items()}, expected)
         for name, files, expected in cases],
        check_impl_headers)


def run_file_cases(cases, checker):
    """Runs each case (name, {path under runtime/: text}, expected error
    parts) through CHECKER on a tree of its own; the number that failed."""
    failed = 0
    for name, files, expected in cases:
        root = Path(tempfile.mkdtemp(prefix="check_layers_"))
        for rel, text in files.items():
            f = root / "runtime" / rel
            f.parent.mkdir(parents=True, exist_ok=True)
            f.write_text(text, encoding="utf-8")
        errors = checker(root)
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


# A FATAL ERROR goes through fatal() (diagnostics/messages.hpp) or
# solver::node_fatal(), both [[noreturn]]: the compiler and the reader see
# that the run ends there. A SETERX call with the literal severity 4 hides
# that, so it is refused everywhere under runtime/ but in the reporter.
FATAL_REPORTER = "diagnostics/seterx.cpp"
SETERX_CALL = re.compile(r"\bSETERX\s*\(")
CODE_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|(?<![\w.])\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_only(text):
    """The text with comments and string and character literals blanked
    (their newlines kept), so that only code is searched."""

    def blank(m):
        token = m.group(0)
        if token.startswith(("//", "/*")):
            return re.sub(r"[^\n]", " ", token)
        return token[0] + re.sub(r"[^\n]", " ", token[1:-1]) + token[-1]

    return CODE_TOKEN.sub(blank, text)


def call_arguments(code, open_paren):
    """The top-level arguments of the call whose "(" is at open_paren."""
    args, depth, start = [], 0, open_paren + 1
    for i in range(open_paren, len(code)):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append(code[start:i].strip())
                return args
        elif ch == "," and depth == 1:
            args.append(code[start:i].strip())
            start = i + 1
    return args


def literal_fatal(root):
    """SETERX calls under runtime/ whose severity is the literal 4."""
    runtime = root / "runtime"
    errors = []
    for path, full in sources(runtime):
        if path == FATAL_REPORTER:
            continue
        code = code_only(full.read_text(encoding="utf-8", errors="replace"))
        for m in SETERX_CALL.finditer(code):
            args = call_arguments(code, m.end() - 1)
            if len(args) >= 2 and args[1] == "4":
                number = code.count("\n", 0, m.start()) + 1
                errors.append(f"runtime/{path}:{number}: SETERX with severity 4: end the run with fatal() "
                              "or solver::node_fatal()")
    return errors


def literal_fatal_self_test():
    """The severity rule on small trees."""
    cases = [
        ("a FATAL ERROR through fatal()", {"a/a.cpp": 'fatal("x", 4, "R");\nSETERX("y", 3, 4, "R");\n'}, []),
        ("a literal severity 4", {"a/a.cpp": 'int f();\nSETERX("x", 4, 1, "R");\n'}, ["runtime/a/a.cpp:2:"]),
        ("a call over several lines, commas within its arguments",
         {"a/b.cpp": '\nSETERX(\n  text(f(1\'000, 2), "it\'s (a, b"),\n  4, 7, "R");\n'}, ["runtime/a/b.cpp:2:"]),
        ("a severity that is not the literal",
         {"a/a.cpp": 'SETERX(t, severity, 4, "R");\nSETERX(t, 14, 4, "R");\nSETERX(t, c == \'4\', 4, "R");\n'}, []),
        ("the reporter itself", {FATAL_REPORTER: 'SETERX(MESSG, 4, NUMBER, ROUTIN);\n'}, []),
        ("comments and texts", {"a/a.hpp": '// SETERX(t, 4, 1, "R")\n/* SETERX(t, 4, 1, "R") */\n'
                                           'const char* s = "SETERX(t, 4, 1, \\"R\\")";\n'}, []),
    ]
    return run_file_cases(cases, literal_fatal)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return 1 if self_test() + self_test_impl_headers() + literal_fatal_self_test() else 0
    errors = check(args.root)
    errors += check_impl_headers(args.root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) or entries against docs/architecture.md's order")
    fatal_errors = literal_fatal(args.root)
    for e in fatal_errors:
        print(e)
    return 1 if errors or fatal_errors else 0


if __name__ == "__main__":
    sys.exit(main())
