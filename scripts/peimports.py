"""Reads what a Windows program or DLL of the build needs at load time.

`read(path)` returns a `PeFile`: its machine, the DLLs it imports (the
import table and the delay-load table), the names it imports from each, and
the names it exports. Used by the packaging script and its test; run alone
it prints a file's imports:  python3 peimports.py FILE...
or writes a module-definition file of a DLL's exports, from which the
mingw tools make an import library:  python3 peimports.py --def DLL OUT
"""
import os
import struct
import sys

MACHINES = {0x14C: "i686", 0x8664: "x86_64"}


class PeError(Exception):
    pass


class PeFile:
    def __init__(self, machine, imports, delayed, exports, bound=None):
        self.machine = machine    # "i686", "x86_64" or the number
        self.imports = imports    # {dll (lower case): [name or "#ordinal"]}
        self.delayed = delayed    # the DLLs of `imports` that load on first call
        self.bound = bound if bound is not None else set(imports) - delayed  # those of the import table
        self.exports = exports    # set of exported names


def read(path):
    with open(path, "rb") as f:
        data = f.read()

    def u16(off):
        return struct.unpack_from("<H", data, off)[0]

    def u32(off):
        return struct.unpack_from("<I", data, off)[0]

    def u64(off):
        return struct.unpack_from("<Q", data, off)[0]

    try:
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE header")
        coff = pe + 4
        machine = u16(coff)
        sections = u16(coff + 2)
        optional = coff + 20
        optional_size = u16(coff + 16)
        magic = u16(optional)
        if magic == 0x10B:
            image_base, count_at, dirs, thunk = u32(optional + 28), 92, 96, 4
        elif magic == 0x20B:
            image_base, count_at, dirs, thunk = u64(optional + 24), 108, 112, 8
        else:
            raise PeError("unknown optional header")
        directories = u32(optional + count_at)
        table = optional + optional_size
        spans = []
        for i in range(sections):
            s = table + 40 * i
            size = max(u32(s + 8), u32(s + 16))
            spans.append((u32(s + 12), size, u32(s + 20)))

        def offset(rva):
            for start, size, raw in spans:
                if start <= rva < start + size:
                    return raw + rva - start
            raise PeError("address 0x%x outside every section" % rva)

        def string(rva):
            off = offset(rva)
            return data[off:data.index(b"\0", off)].decode("latin-1")

        def directory(index):
            if index >= directories:
                return 0, 0
            off = optional + dirs + 8 * index
            return u32(off), u32(off + 4)

        def names(rva, va_base=0):
            result = []
            off = offset(rva - va_base)
            ordinal_flag = 1 << (8 * thunk - 1)
            while True:
                entry = u64(off) if thunk == 8 else u32(off)
                if entry == 0:
                    return result
                if entry & ordinal_flag:
                    result.append("#%d" % (entry & 0xFFFF))
                else:
                    result.append(string(entry - va_base + 2))
                off += thunk

        def descriptors(index, size, fields):
            """The words at those offsets of each descriptor of a directory's
            table, up to the one whose name (the second word) is 0."""
            rva, _ = directory(index)
            while rva:
                off = offset(rva)
                values = tuple(u32(off + f) for f in fields)
                if values[1] == 0:
                    return
                yield values
                rva += size

        imports, delayed, exports, bound = {}, set(), set(), set()
        for lookup, name_rva, first_thunk in descriptors(1, 20, (0, 12, 16)):
            dll = string(name_rva).lower()
            imports.setdefault(dll, []).extend(names(lookup or first_thunk))
            bound.add(dll)
        for attributes, name_rva, lookup in descriptors(13, 32, (0, 4, 16)):
            # Old-style descriptors hold addresses rather than offsets.
            base = 0 if attributes & 1 else image_base
            dll = string(name_rva - base).lower()
            imports.setdefault(dll, []).extend(names(lookup, base))
            delayed.add(dll)
        rva, _ = directory(0)
        if rva:
            off = offset(rva)
            count, table_rva = u32(off + 24), u32(off + 32)
            for i in range(count):
                exports.add(string(u32(offset(table_rva) + 4 * i)))
        return PeFile(MACHINES.get(machine, machine), imports, delayed, exports, bound)
    except (struct.error, ValueError, IndexError) as e:
        raise PeError("truncated or damaged: %s" % e)


def is_pe(path):
    with open(path, "rb") as f:
        return f.read(2) == b"MZ"


def write_def(dll, out):
    with open(out, "w") as f:
        f.write("LIBRARY %s\nEXPORTS\n" % os.path.basename(dll))
        for name in sorted(read(dll).exports):
            f.write("  %s\n" % name)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--def"]:
        write_def(sys.argv[2], sys.argv[3])
        sys.exit(0)
    for path in sys.argv[1:]:
        pe = read(path)
        print("%s (%s)" % (path, pe.machine))
        for dll in sorted(pe.imports):
            print("  %s%s: %d names" % (dll, " (delayed)" if dll in pe.delayed else "",
                                        len(pe.imports[dll])))
