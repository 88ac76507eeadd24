#!/usr/bin/env python3
"""Checks a laid-out program folder (cmake/KivPackage.cmake) before it goes
to a Windows machine:

  check_package.py PACKAGE README ARCH [--optimised]

- PACKAGE/program holds every deliverable of the README's table, and no
  program or DLL but those and what they load (no test program, no
  stand-in); PACKAGE/outside holds the stand-ins, none of them a deliverable;
- every file is built for ARCH;
- every DLL any of them imports is in one of the two folders (a real
  installation puts the outside libraries in the program folder) or ships
  with Windows, and every name imported from a DLL of the folders is one it
  exports;
- the DLLs bound to load on first call are so bound: none is in the
  ordinary import table of its user (a folder or system without it still
  loads the user);
- the files the programs read beside them are there (pictures, the prompt
  sound, the user manual), each of its format, and the printer driver's
  folders beside the stand-in installer;
- with --optimised, every program and DLL of the build (all but the C++
  runtime's, which come as the compiler ships them) is an optimised build
  with line tables: each of its units was compiled at -O1 or above, as the
  compiler recorded in its debug information, and none of its code (but the
  compiler's support routines and the linker's import thunks) lies outside
  those units.
Prints each fault and ends with status 1 when there is one.
"""
import bisect
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import peimports  # noqa: E402

# The system's DLLs the suite may import: each ships with every Windows the
# suite runs on (XP and later). A new import outside this list must be
# shipped in the program folder or be checked to be part of Windows.
WINDOWS_DLLS = {
    "advapi32.dll", "avifil32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dbghelp.dll",
    "gdi32.dll", "gdiplus.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msimg32.dll",
    "msvcrt.dll", "msvfw32.dll", "mpr.dll", "ntdll.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll",
    "urlmon.dll", "user32.dll", "uxtheme.dll", "version.dll", "wininet.dll", "winhttp.dll", "winmm.dll",
    "winspool.drv", "ws2_32.dll", "wsock32.dll",
}

# What the programs read from their own folder, by the magic of its format.
JPEG, BMP, GIF, WAVE, CHM = b"\xff\xd8", b"BM", b"GIF8", b"RIFF", b"ITSF"
BESIDE_PROGRAMS = [("skin/login.jpg", JPEG), ("skin/conf_list.jpg", JPEG), ("skin/bkimage.jpg", JPEG),
                   ("skin/HSplitter.bmp", BMP), ("skin/VSplitter.bmp", BMP), ("skin/brovix.jpg", JPEG),
                   ("sound/msg.wav", WAVE), ("KIV视频会议软件终端使用手册1.0.chm", CHM)]
BESIDE_PROGRAMS += [("faces/%02d.gif" % n, GIF) for n in range(40)]
# (user, DLL) bound through the delay-import table: Filtrum.dll uses a call
# of later systems only, and is called only there.
DELAY_LOADED = [("plax.dll", "filtrum.dll")]
# Outside libraries the programs load by name rather than import.
LOADED_BY_NAME = ["ImageOle.dll"]
BESIDE_STAND_INS = [("32bit/KIVVP.PPD", b"*PPD-Adobe"), ("64bit/KIVVP.PPD", b"*PPD-Adobe")]


# The C++ runtime's DLLs, copied from the compiler as they are.
RUNTIME_DLLS = re.compile(r"^(libstdc\+\+-\d+|libgcc_s_\w+-\d+|libwinpthread-\d+)\.dll$")
TRIPLES = {"i686": "i686-w64-mingw32", "x86_64": "x86_64-w64-mingw32"}


# The start-up and import-library objects the toolchain links into every
# module, built as the toolchain's makers chose.
TOOLCHAIN_UNITS = re.compile(r"^\.?/?mingw-w64-crt/")
# Units the assembler made (the toolchain's maths routines among them).
ASSEMBLED = re.compile(r"^GNU AS\b")


def optimisation_levels(path, arch):
    """The optimisation level of each of the file's own units, as its
    compiler recorded it in the debug information ("-O0" where none was
    given); a unit built without line tables records nothing."""
    objdump = tool(arch, "objdump")
    info = subprocess.run([objdump, "--dwarf=info", path], capture_output=True, text=True, errors="replace")
    levels = []
    for unit in info.stdout.split("Compilation Unit @")[1:]:
        producer = re.search(r"DW_AT_producer\s*:\s*(?:\([^)]*\):\s*)?(.*)", unit)
        name = re.search(r"DW_AT_name\s*:\s*(?:\([^)]*\):\s*)?(.*)", unit)
        if producer is None or (name is not None and TOOLCHAIN_UNITS.match(name.group(1).strip())):
            continue
        if ASSEMBLED.match(producer.group(1)):
            continue  # written in assembly: no optimisation level to have
        options = re.findall(r"(?:^|\s)(-O\S*)", producer.group(1))
        levels.append(options[-1] if options else "-O0")
    return levels


def tool(arch, name):
    found = shutil.which(TRIPLES[arch] + "-" + name) or shutil.which(name)
    if found is None:
        raise RuntimeError("no %s for %s" % (name, arch))
    return found


_toolchain_routines = {}


def toolchain_routines(arch):
    """The functions the compiler's own libraries and start-up objects
    define (libgcc, crtbegin, crtend, and the C++ runtime and the threads
    library, which a module may link in whole), built as their makers
    chose, with or without debug information."""
    if arch not in _toolchain_routines:
        gcc = shutil.which(TRIPLES[arch] + "-gcc-posix") or tool(arch, "gcc")
        names = set()
        for what in ("-print-libgcc-file-name", "-print-file-name=libgcc_eh.a", "-print-file-name=libstdc++.a",
                     "-print-file-name=libwinpthread.a", "-print-file-name=crtbegin.o",
                     "-print-file-name=crtend.o"):
            library = subprocess.run([gcc, what], capture_output=True, text=True).stdout.strip()
            if not os.path.isfile(library):
                continue
            listed = subprocess.run([tool(arch, "nm"), "--defined-only", library],
                                    capture_output=True, text=True, errors="replace").stdout
            names.update(re.findall(r"^[0-9a-f]+ [TtWw] (\S+)$", listed, re.M))
        _toolchain_routines[arch] = names
    return _toolchain_routines[arch]


def code_without_unit(path, arch):
    """The functions of the file's symbol table whose code lies in no unit
    of its debug information: built without line tables, they record no
    optimisation level either. The import thunks the linker makes and the
    compiler's support routines are left out. None when the file has no
    symbol table to tell its code by."""
    objdump = tool(arch, "objdump")
    headers = subprocess.run([objdump, "-h", path], capture_output=True, text=True).stdout
    sections = {int(m.group(1)) + 1: int(m.group(2), 16)
                for m in re.finditer(r"^\s*(\d+)\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)", headers, re.M)}
    table = subprocess.run([objdump, "-t", path], capture_output=True, text=True, errors="replace").stdout
    symbols = re.findall(r"\(sec\s+(-?\d+)\)\(fl 0x[0-9a-f]+\)\(ty\s+([0-9a-f]+)\)\(scl\s+\d+\) "
                         r"\(nx \d+\) 0x([0-9a-f]+) (.*)", table)
    if not symbols:
        return None
    names = {name for _, _, _, name in symbols}
    aranges = subprocess.run([objdump, "--dwarf=aranges", path], capture_output=True, text=True).stdout
    ranges = sorted((int(start, 16), int(start, 16) + int(length, 16))
                    for start, length in re.findall(r"^\s+([0-9a-f]{8,})\s+([0-9a-f]{8,})\s*$", aranges, re.M)
                    if int(length, 16))
    starts = [start for start, _ in ranges]
    routines = toolchain_routines(arch)
    outside = []
    for section, kind, value, name in symbols:
        if kind != "20" or int(section) <= 0 or int(section) not in sections:
            continue  # not a function, or not in a section of the image
        if name in routines or "__imp_" + name in names:
            continue
        address = sections[int(section)] + int(value, 16)
        at = bisect.bisect_right(starts, address) - 1
        if at < 0 or address >= ranges[at][1]:
            outside.append(name)
    return outside


def unoptimised(path, arch):
    """Why the file is not an optimised build with line tables, or None.
    Every unit of its own must say so in its debug information: code that
    lies in no unit with debug information gives no evidence, and is
    refused as well."""
    levels = optimisation_levels(path, arch)
    if not levels:
        return "has no line tables"
    plain = sum(1 for level in levels if level == "-O0")
    if plain:
        return "has %d of %d units built without optimisation" % (plain, len(levels))
    outside = code_without_unit(path, arch)
    if outside is None:
        return "has no symbol table to tell its code by"
    if outside:
        return "has %d functions in units without line tables, which record no optimisation: %s" % (
            len(outside), ", ".join(sorted(outside)[:5]))
    return None


def deliverables(readme):
    """The file names of the README's table of deliverables."""
    names, in_table = [], False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("| deliverable |"):
                in_table = True
            elif in_table and line.startswith("|"):
                names += re.findall(r"`([^`]+)`", line.split("|")[1])
            elif in_table:
                break
    return names


def pe_files(folder):
    """{lower-case name: path} of the programs and DLLs directly in folder."""
    found = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and peimports.is_pe(path):
            found[name.lower()] = path
    return found


def check(package, readme, arch, optimised=False):
    faults = []
    program_dir, outside_dir = os.path.join(package, "program"), os.path.join(package, "outside")
    for d in (program_dir, outside_dir):
        if not os.path.isdir(d):
            return ["%s is missing" % d]
    program, outside = pe_files(program_dir), pe_files(outside_dir)
    wanted = deliverables(readme)
    if not wanted:
        faults.append("no deliverables found in %s" % readme)
    for name in wanted:
        if name.lower() not in program:
            faults.append("deliverable %s is not in the program folder" % name)
        if name.lower() in outside:
            faults.append("deliverable %s is among the stand-ins" % name)
    for name in sorted(set(program) & set(outside)):
        faults.append("%s is both in the program folder and among the stand-ins" % name)

    everything = dict(outside)
    everything.update(program)
    read = {}
    for name, path in sorted(everything.items()):
        try:
            read[name] = peimports.read(path)
        except peimports.PeError as e:
            faults.append("%s: %s" % (name, e))
    for name, pe in sorted(read.items()):
        if pe.machine != arch:
            faults.append("%s is built for %s, not %s" % (name, pe.machine, arch))
        for dll, symbols in sorted(pe.imports.items()):
            if dll in read:
                missing = [s for s in symbols if not s.startswith("#") and s not in read[dll].exports]
                if missing:
                    faults.append("%s imports from %s what it does not export: %s" % (
                        name, dll, ", ".join(missing[:5])))
            elif dll not in WINDOWS_DLLS:
                faults.append("%s imports %s, which is neither in the folder nor part of Windows" % (name, dll))

    # ld.lld lists such a DLL in the delay-import table; GNU ld, given
    # dlltool's delay-import library, leaves that table empty. Either way it
    # must not be in the ordinary one.
    for user, dll in DELAY_LOADED:
        if user in read and dll in read[user].bound:
            faults.append("%s imports %s at load time, not on first call" % (user, dll))

    # The program folder holds the deliverables and what they load, no more.
    loaded, todo = set(), [n.lower() for n in wanted if n.lower() in read]
    while todo:
        name = todo.pop()
        if name not in loaded:
            loaded.add(name)
            todo += [dll for dll in read[name].imports if dll in program and dll in read]
    for name in sorted(set(program) - loaded):
        faults.append("%s is in the program folder, but no deliverable loads it" % name)
    # The stand-ins folder holds what the program folder loads from outside.
    todo = [dll for name in loaded for dll in read[name].imports if dll in outside]
    todo += [name.lower() for name in LOADED_BY_NAME]
    while todo:
        name = todo.pop()
        if name not in outside:
            faults.append("%s is not among the stand-ins" % name)
        elif name not in loaded and name in read:
            loaded.add(name)
            todo += [dll for dll in read[name].imports if dll in outside]
    for name in sorted(set(outside) - loaded):
        faults.append("%s is among the stand-ins, but nothing loads it" % name)

    if optimised:
        for name, path in sorted(everything.items()):
            if not RUNTIME_DLLS.match(name):
                why = unoptimised(path, arch)
                if why:
                    faults.append("%s is not an optimised build: it %s" % (name, why))

    for folder, files in ((program_dir, BESIDE_PROGRAMS), (outside_dir, BESIDE_STAND_INS)):
        for relative, magic in files:
            path = os.path.join(folder, *relative.split("/"))
            if not os.path.isfile(path):
                faults.append("%s is missing" % path)
                continue
            with open(path, "rb") as f:
                if not f.read(len(magic)) == magic:
                    faults.append("%s is not the picture or file it should be" % path)
                elif magic == WAVE and f.read(4) and f.read(4) != b"WAVE":
                    faults.append("%s is not a wave file" % path)
    return faults


def main():
    args = [a for a in sys.argv[1:] if a != "--optimised"]
    if len(args) != 3:
        sys.exit(__doc__)
    faults = check(*args, optimised="--optimised" in sys.argv[1:])
    for fault in faults:
        print("package: " + fault)
    print("package: %s: %s" % (sys.argv[1], "%d faults" % len(faults) if faults else "complete"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
