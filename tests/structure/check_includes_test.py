#!/usr/bin/env python3
"""The include-graph check: small trees that break each rule, and the real tree."""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
_loader = importlib.machinery.SourceFileLoader("check_includes", os.path.join(ROOT, "tools", "check-includes"))
_spec = importlib.util.spec_from_loader("check_includes", _loader)
check_includes = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_includes)


def make_tree(files):
    """A temporary tree with the given {path: text} files."""
    directory = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(directory.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return directory


class CheckIncludes(unittest.TestCase):
    def test_rules(self):
        cases = [
            ("downward includes pass", {
                "app/A.cpp": '#include "system/S.h"\n',
                "system/S.h": '#include "bodies/B.h"\n',
                "bodies/B.h": '#include "terrain/T.h"\n#include "objects/O.h"\n',
                "terrain/T.h": '#include "objects/O.h"\n',
                "objects/O.h": '#include "scene/V.h"\n#include "support/X.h"\n',
                "scene/V.h": '#include "support/X.h"\n#include <vector>\n',
            }, []),
            ("a folder below app includes app", {
                "bodies/B.cpp": '// world\n#include "app/Engine.h"\n',
            }, ["bodies/B.cpp:2: includes app/Engine.h: bodies/ may not use app/"]),
            ("sideways at the bottom", {
                "support/X.cpp": '#include "scene/V.h"\n',
            }, ["support/X.cpp:1: includes scene/V.h: support/ may not use scene/"]),
            ("spaces inside the directive still count", {
                "objects/O.cpp": '  #  include "terrain/T.h"\n',
            }, ["objects/O.cpp:1: includes terrain/T.h: objects/ may not use terrain/"]),
            ("system includes and unknown folders are not engine includes", {
                "scene/V.cpp": '#include <app/Engine.h>\n#include "gtest/gtest.h"\n',
            }, []),
        ]
        for what, files, expected in cases:
            with self.subTest(what), make_tree(files) as root:
                self.assertEqual(check_includes.check(root, known=set()), expected)

    def test_cycle_is_reported_even_where_the_order_allows_one_side(self):
        with make_tree({
            "terrain/T.h": '#include "objects/O.h"\n',
            "objects/O.cpp": '#include "terrain/T.h"\n',
        }) as root:
            problems = check_includes.check(root, known=set())
        self.assertIn("folders include each other in a cycle: objects, terrain", problems)
        self.assertIn("objects/O.cpp:1: includes terrain/T.h: objects/ may not use terrain/", problems)

    def test_known_upward_include_is_tolerated_until_it_is_gone(self):
        known = {"terrain/T.cpp -> bodies/B.h"}
        with make_tree({"terrain/T.cpp": '#include "bodies/B.h"\n', "bodies/B.h": '#include "terrain/U.h"\n'}) as root:
            self.assertEqual(check_includes.check(root, known=known), [])
        with make_tree({"terrain/T.cpp": "\n"}) as root:
            self.assertEqual(check_includes.check(root, known=known),
                             ["terrain/T.cpp -> bodies/B.h: no longer included: take it off the known upward includes"])

    def test_the_engine_itself(self):
        self.assertEqual(check_includes.check(ROOT), [])


if __name__ == "__main__":
    unittest.main()
