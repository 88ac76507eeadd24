#!/usr/bin/env python3
"""The folder check's test for optimised builds, on small DLLs built here
with the cross compiler at the levels that matter:

  test_optimised.py ARCH COMPILER
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402

ARCH, COMPILER = sys.argv[1], sys.argv[2]
# C names take a leading underscore on 32-bit Windows.
SYMBOL_PREFIX = "_" if ARCH == "i686" else ""


class OptimisedBuild(unittest.TestCase):
    def build(self, *flags, units=("one", "two")):
        sources = []
        for unit in units:
            source = os.path.join(self.folder, unit + ".cpp")
            with open(source, "w") as f:
                f.write("extern \"C\" __declspec(dllexport) int %s(int x) { return x * 3 + 1; }\n" % unit)
            sources.append(source)
        dll = os.path.join(self.folder, "lib.dll")
        objects = []
        for source, unit_flags in zip(sources, flags):
            obj = source[:-4] + ".o"
            subprocess.run([COMPILER, "-c", source, "-o", obj] + unit_flags.split(), check=True)
            objects.append(obj)
        subprocess.run([COMPILER, "-shared", "-o", dll] + objects, check=True)
        return dll

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def test_cases(self):
        cases = [
            # (flags of each unit, what the check says)
            (("-O2 -g1", "-O2 -g1"), None),
            (("-Os -g1", "-O1 -g1"), None),
            (("-g1", "-g1"), "has 2 of 2 units built without optimisation"),
            (("-O2 -g1", "-O2 -O0 -g1"), "has 1 of 2 units built without optimisation"),
            (("-O2 -g0", "-O2 -g0"), "has no line tables"),
            # A unit without line tables says nothing of how it was built.
            (("-O2 -g1", "-O0 -g0"), "has 1 functions in units without line tables, which record no "
                                     "optimisation: " + SYMBOL_PREFIX + "two"),
            (("-O2 -g1", "-O2 -g0"), "has 1 functions in units without line tables, which record no "
                                     "optimisation: " + SYMBOL_PREFIX + "two"),
        ]
        for flags, expected in cases:
            with self.subTest(flags=flags):
                dll = self.build(*flags)
                self.assertEqual(check_package.unoptimised(dll, ARCH), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
