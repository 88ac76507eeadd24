#!/usr/bin/env python3
"""Lays out the program folder of one Windows tree.

  package.py --bin BIN --out OUT --deliverables F... --stand-ins F...
             [--beside DIR...] [--stand-in-beside DIR...]

OUT/program receives the deliverables, every DLL of BIN they need at load
time (followed through the import tables) and the folders and files BIN
holds beside them that they read (--beside). OUT/outside receives the stand-ins of the
outside libraries, what only they need, and their folders
(--stand-in-beside): a real installation puts the real libraries into the
program folder in their place. OUT is emptied first, so nothing of an
earlier layout stays.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peimports  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--deliverables", nargs="+", required=True)
    parser.add_argument("--stand-ins", nargs="+", default=[])
    parser.add_argument("--beside", nargs="*", default=[])
    parser.add_argument("--stand-in-beside", nargs="*", default=[])
    args = parser.parse_args()

    built = {name.lower(): name for name in os.listdir(args.bin)
             if os.path.isfile(os.path.join(args.bin, name))}
    stand_ins = {name.lower() for name in args.stand_ins}

    def needed(roots):
        """The roots and every file of BIN they load, stand-ins left out."""
        found, todo = set(), [name.lower() for name in roots]
        while todo:
            name = todo.pop()
            if name in found:
                continue
            if name not in built:
                sys.exit("package: %s is not in %s" % (name, args.bin))
            found.add(name)
            pe = peimports.read(os.path.join(args.bin, built[name]))
            todo += [dll for dll in pe.imports if dll in built and dll not in stand_ins]
        return found

    program = needed(args.deliverables)
    outside = needed(args.stand_ins) - program

    shutil.rmtree(args.out, ignore_errors=True)
    for folder, names, dirs in (("program", program, args.beside),
                                ("outside", outside, args.stand_in_beside)):
        target = os.path.join(args.out, folder)
        os.makedirs(target)
        for name in sorted(names):
            shutil.copy2(os.path.join(args.bin, built[name]), target)
        for d in dirs:
            source = os.path.join(args.bin, d)
            if os.path.isfile(source):
                shutil.copy2(source, target)
            elif os.path.isdir(source):
                shutil.copytree(source, os.path.join(target, d))
            else:
                sys.exit("package: %s is missing" % source)
    print("package: %d files in %s, %d in %s" % (
        len(program), os.path.join(args.out, "program"), len(outside), os.path.join(args.out, "outside")))


if __name__ == "__main__":
    main()
