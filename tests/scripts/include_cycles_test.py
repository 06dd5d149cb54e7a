#!/usr/bin/env python3
"""The cycle and layout check on small trees made for each case."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import include_cycles  # noqa: E402


def run(files, *args):
    """Exit status and report of the check over a tree of files."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        out = io.StringIO()
        with redirect_stdout(out):
            status = include_cycles.main(["include_cycles.py", root] + list(args))
        return status, out.getvalue()


# Two units that call each other through one shared header, as app.h does.
SHARED_HEADER = {
    "shell/app.h": "void OpenThing();\nvoid CloseThing();\n",
    "shell/a.cpp": '#include "app.h"\nvoid OpenThing() { CloseThing(); }\n',
    "shell/b.cpp": '#include "app.h"\nvoid CloseThing() { OpenThing(); }\n',
}


class IncludeCyclesTest(unittest.TestCase):
    def test_calls_through_a_shared_header_make_a_cycle(self):
        status, report = run(SHARED_HEADER)
        self.assertEqual(status, 1)
        self.assertIn("shell/a -> shell/b (CloseThing)", report)
        self.assertIn("shell/b -> shell/a (OpenThing)", report)

    def test_includes_make_a_cycle(self):
        status, report = run({
            "graphics/a.h": '#include "b.h"\n', "graphics/b.h": '#include "a.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("graphics/a -> graphics/b (#include)", report)

    def test_names_that_are_not_calls_make_none(self):
        cases = {
            # A static function and a call of a namesake elsewhere.
            "static namesake": {
                "formats/p.h": "int Read();\n",
                "formats/p.cpp": '#include "p.h"\nstatic bool Refill() { return true; }\n'
                                 "int Read() { return Refill(); }\n",
                "formats/q.h": "void Refill(int);\n",
                "formats/q.cpp": '#include "q.h"\n#include "p.h"\nvoid Refill(int) { Read(); }\n'},
            # A member call of another class's method of the same name.
            "member namesake": {
                "shell/c.h": "struct Controls { void Beep(); };\nvoid Run(Controls *c);\n",
                "shell/c.cpp": '#include "c.h"\n#include "d.h"\nvoid Run(Controls *c) { c->Beep(); Ring(); }\n',
                "shell/d.h": "void Ring();\n",
                "shell/d.cpp": '#include "d.h"\nstatic void Beep() {}\nvoid Ring() { Beep(); }\n'},
            # A declaration in a header is no use of what it declares.
            "declaration": {
                "plugins/x/box.h": "void ShowBox();\n",
                "plugins/x/win32/box_win32.cpp": '#include "box.h"\nvoid ShowBox() {}\n'},
        }
        for name, files in cases.items():
            with self.subTest(name):
                status, report = run(files)
                self.assertEqual(status, 0, report)

    def test_members_and_inline_bodies_count(self):
        status, report = run({
            "tools/g/g.h": "class Child { public: void Paint(); void OnPaint() { Paint(); } };\n"
                           "extern int gCount;\n",
            "tools/g/g.cpp": '#include "g.h"\nint gCount;\n',
            "tools/g/child.cpp": '#include "g.h"\nvoid Child::Paint() { ++gCount; }\n'})
        self.assertEqual(status, 1)
        self.assertIn("tools/g/g -> tools/g/child (Paint)", report)
        self.assertIn("tools/g/child -> tools/g/g (#include, gCount)", report)

    def test_known_cycles_pass_and_may_only_shrink(self):
        units = "shell/a,shell/b"
        self.assertEqual(run(SHARED_HEADER, "--known")[0], 1)
        status, report = run(SHARED_HEADER, "--known", "--allow", units)
        self.assertEqual(status, 0)
        self.assertIn("known (allowed) cycle between 2 units", report)
        self.assertEqual(run(SHARED_HEADER, "--allow", units + ",shell/c")[0], 0)
        self.assertEqual(run(SHARED_HEADER, "--allow", "shell/a,shell/c")[0], 1)

    def test_layout(self):
        cases = {
            "windows header in the core": ({"engine/e.cpp": "#include <windows.h>\n"}, "<windows.h>"),
            "core includes win32": ({"engine/e.cpp": '#include "w.h"\n', "win32/w.h": "\n"},
                                    "engine/e uses win32/w (#include"),
            "core calls the shell": ({"graphics/g.h": "void Show();\n",
                                      "graphics/g.cpp": '#include "g.h"\nvoid Draw() { Show(); }\n',
                                      "shell/s.cpp": '#include "g.h"\nvoid Show() {}\n'},
                                     "graphics/g uses shell/s (Show"),
            "win32 uses the graph windows": ({"win32/w.cpp": '#include "gw.h"\n', "graph_windows/gw.h": "\n"},
                                             "win32/w uses graph_windows/gw"),
            "a plug-in uses the engine": ({"plugins/p/p.cpp": '#include "e.h"\n', "engine/e.h": "\n"},
                                          "plugins/p/p uses engine/e"),
            "the engine's foundation calls its run": (
                {"engine/run_engine.h": "void StartSolving();\n",
                 "engine/run_engine.cpp": '#include "run_engine.h"\nvoid StartSolving() {}\n',
                 "engine/memory.cpp": '#include "run_engine.h"\nvoid Retry() { StartSolving(); }\n'},
                "engine/memory uses engine/run_engine (#include, StartSolving; "
                "the engine's foundation may not use its run)"),
        }
        for name, (files, fault) in cases.items():
            with self.subTest(name):
                status, report = run(files)
                self.assertEqual(status, 1)
                self.assertIn(fault, report)
        # Down the layers, and units in no layer, are free.
        self.assertEqual(run({"engine/run_engine.cpp": '#include "memory.h"\n#include "z.h"\n',
                              "engine/memory.h": "\n", "engine/z.h": '#include "memory.h"\n'})[0], 0)
        self.assertEqual(run({"shell/s.cpp": '#include <windows.h>\n#include "gw.h"\n',
                              "graph_windows/gw.h": '#include "w.h"\n', "win32/w.h": "\n"})[0], 0)


if __name__ == "__main__":
    unittest.main()
