#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets that take structured input
(Dispatch, Handlers, MemberList, SimRoom, SimBody, SimConfig, SimConsole)
from the tests' golden values, in the documented formats: the 16-byte
envelope (version 0x0100, message id, sender, extra parameter, body
length; big-endian) and the parameter-group body <kiv><ct>n</ct><p0>...
Run it from anywhere; it rewrites fuzz/corpus/<Target>/ for those targets
(fuzz/regressions/ holds inputs that once failed and is kept by hand).
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OWN, BOB, CAROL = 327683, 327684, 327685


def body(groups):
    out = "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>%d</ct>\n" % len(groups)
    for g, items in enumerate(groups):
        out += "\t<p%d>\n\t\t<ct>%d</ct>\n" % (g, len(items))
        for i, item in enumerate(items):
            text = item.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            out += "\t\t<i%d>%s</i%d>\n" % (i, text, i)
        out += "\t</p%d>\n" % g
    return (out + "</kiv>\n").encode("latin-1")


def envelope(msg_id, sender=0, extra=0, data=b""):
    return struct.pack(">HIIIH", 0x0100, msg_id, sender, extra, len(data)) + data


def conference_group(cid, name, access=""):
    return [cid, name, "2024-05-01 09:00", "2024-05-01 10:00", "admin", "", "", "0", "16",
            "10.1.1.1", "6000", "6002", "6001", "6003", "", "1", "1", "1", "1", "0", "0",
            "352x288", "0", "384", "0", "0", "0", "704x576", "0", "0", "0", "0", access]


def layout(mode, windows=16):
    groups = [[str(mode)]]
    for k in range(windows):
        groups.append([str(k), str(1000 + k), str(k % 2)])
    return groups + [["16", "4294967295", "0"]]


def entry(member, name, chair="0", value="1"):
    return [str(member), name, chair, value]


CHAT = ["hello", "92", "1", "2", "200", "-40", "255", "134", "2", "SimSun"]

MANAGER = [
    (1000002, 0, 0, body([conference_group("5", "Weekly", "3,4"), conference_group("6", "b")])),
    (1000003, 0, 0, body([["5", "7"], ["6", "2"]])),
    (1000007, 0, 0, body([["4", "Bob"], ["34", "Own"], ["12", "Carol", "extra"]])),
    (1000009, 0, 0, body([["Alice invites you", "5", "pw"]])),
    (1000010, 0, 0, body([["1", "north", "10.0.0.1", "3", "4", "5", "6", "7"]])),
]

CONFERENCE = [
    (2000015, 0, 0, body([["2", "0"], entry(OWN, "Alice", "1"), entry(BOB, "Bob")])),
    (2000015, 0, 0, body([["2", "1"], entry(CAROL, "Carol")])),
    (2000015, 0, 0, body([entry(OWN, "Alice"), entry(BOB, "Bob")])),
    (2000019, 0, 0, body([[str(BOB)]])),
    (2000020, 0, 0, body([["%d,%d" % (OWN, BOB)]])),
    (2000054, 0, 0, body([[str(BOB)]])),
    (2000021, BOB, 0, body([[str(BOB)]])),
    (2000010, BOB, 0, body(layout(6))),
    (2000022, BOB, 0, body([[str(BOB)]])),
    (2000025, BOB, 0, body([[str(BOB)]])),
    (2000026, BOB, 0, body([[str(BOB)]])),
    (2000034, BOB, 0, body([CHAT])),
    (2000027, BOB, OWN, body([["3"]])),
    (2000028, BOB, OWN, body([["0", "1280", "720", "25", "1024"], ["1"]])),
    (2000029, BOB, 0, body([["1", "640", "480", "20", "512"], ["1"]])),
    (2000030, 0, 0, body([["15"]])),
    (2000033, 0, 0, body([["1"]])),
    (2000024, BOB, 0, body([["news"]])),
    (2000023, 0, 0, body([["welcome"]])),
    (2000017, 0, 0, body([["1"]])),
    (2000018, 0, 0, body([["0"]])),
    (2000008, 0, 0, body([["1", "4711", "0", "0"]])),
    (2000004, BOB, 0, body([[str(BOB), str(OWN), "0"]])),
    (2000051, BOB, 0, body([[str(BOB)]])),
    (2000049, BOB, 0, body([["2"]])),
    (2000050, BOB, 0, body([["10", "20"]])),
    (2000057, 0, 0, body([[str(BOB), "1", "2", "3"]])),
    (2000031, BOB, OWN, b""),
    (2000016, 0, 0, b""),
]

RAW = [
    (2000011, BOB, 0, b"\x00\x01\x00\x00" * 8),   # a video packet
    (2000038, BOB, 0, b"\x00" * 24),               # a file packet
    (1000006, 0, 0, b""),                           # a heartbeat
]


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fresh(target):
    shutil.rmtree(os.path.join(HERE, "corpus", target), ignore_errors=True)


def dispatch_seeds():
    fresh("Dispatch")
    stream = lambda msgs: b"".join(envelope(*m) for m in msgs)
    # [state | own id << 2][piece size], then envelopes.
    write("Dispatch", "manager", bytes([1, 0]) + stream(MANAGER + RAW))
    write("Dispatch", "conference", bytes([2, 0]) + stream(CONFERENCE + RAW))
    write("Dispatch", "both_pieces", bytes([3, 7]) + stream(MANAGER + CONFERENCE))
    write("Dispatch", "no_session", bytes([0, 0]) + stream(MANAGER + CONFERENCE[:4] + RAW))
    write("Dispatch", "own_zero", bytes([2 | 1 << 2, 100]) + stream(CONFERENCE))
    for i, m in enumerate(CONFERENCE + MANAGER):
        write("Dispatch", "one_%02d" % i, bytes([3, 0]) + envelope(*m))


def handlers_seeds():
    fresh("Handlers")
    ids = [1000002, 1000003, 1000007, 1000009, 1000010, 2000004, 2000008, 2000010, 2000015,
           2000016, 2000017, 2000018, 2000019, 2000020, 2000021, 2000022, 2000023, 2000024,
           2000025, 2000026, 2000027, 2000028, 2000029, 2000030, 2000031, 2000033, 2000034,
           2000035, 2000039, 2000040, 2000042, 2000043, 2000044, 2000045, 2000046, 2000047,
           2000049, 2000050, 2000051, 2000054, 2000057]
    people = [0, OWN, BOB, CAROL, 0xFFFFFFFF, 1001, 65536, 5]

    def record(m):
        msg_id, sender, extra, data = m
        return (bytes([ids.index(msg_id), people.index(sender), people.index(extra)]) +
                struct.pack("<H", len(data)) + data)
    # State byte: 1 + n % 3 is the session (n = 2: both), own id 327683.
    write("Handlers", "manager", bytes([0]) + b"".join(record(m) for m in MANAGER))
    write("Handlers", "conference", bytes([1]) + b"".join(record(m) for m in CONFERENCE))
    write("Handlers", "both", bytes([2]) + b"".join(record(m) for m in MANAGER + CONFERENCE))
    chair = [(2000019, 0, 0, body([[str(OWN)]])), (2000004, BOB, 0, body([[str(BOB), "0", "0"]])),
             (2000051, BOB, 0, body([[str(BOB)]]))]
    write("Handlers", "own_chair", bytes([1]) + b"".join(record(m) for m in CONFERENCE[:3] + chair))


def member_list_seeds():
    fresh("MemberList")
    # shape: bit 0 header, bits 1-3 groups, bit 7 many; numbers: [kind][value].
    num = lambda v, small=True: bytes([4, v]) if small else bytes([4]) + struct.pack(">I", v)
    member = lambda mid, chair: bytes([4]) + num(mid, False) + bytes([7]) + num(chair, False) + num(1, False)
    write("MemberList", "whole", bytes([2 << 1]) + bytes([4]) + member(OWN, 1)[1:] + bytes([4]) + member(BOB, 0)[1:])
    pages = b""
    for index in range(3):
        pages += bytes([1 | 1 << 1]) + num(3) + num(index) + member(OWN + index, index == 0)
    write("MemberList", "three_pages", pages)
    write("MemberList", "out_of_order", bytes([1 | 1 << 1]) + num(2) + num(1) + member(OWN, 0))
    # Three pages of 2048 members.
    write("MemberList", "many", b"".join(bytes([1 | 0x80 | 0x40]) + num(3) + num(i) + b"\xff\xe0"
                                         for i in range(3)))


def sim_room_seeds():
    fresh("SimRoom")
    # [page size] then steps [op][member] ...; members: selector & 3 user,
    # bit 2 conference 6. Requests: [op 3][member][request][extra][body...].
    join = lambda m: bytes([0, m])
    seed = bytes([3]) + join(0) + join(1) + join(2)
    # apply chairman [own id, 4711]: request index 2, body shape 3 (1 group).
    seed += bytes([3, 0, 2, 0, 3 | 1 << 3, 2, 0, 8 * 4 + 2])
    seed += bytes([3, 0, 5, 0, 3 | 1 << 3, 1, 0])              # start sync [own id]
    seed += bytes([3, 0, 4, 0, 2])                              # a layout (18 groups)
    seed += bytes([3, 1, 0, 0, 3 | 1 << 3, 3, 0, 1, 2])         # apply speaking
    seed += bytes([5, 3, 4]) + b"Carl" + bytes([1])             # a simulated member
    seed += bytes([6, 1]) + bytes([8, 2]) + bytes([1, 0])       # chairman; kick; leave
    write("SimRoom", "session", seed)


def sim_body_seeds():
    fresh("SimBody")
    write("SimBody", "chat", body([CHAT]))
    write("SimBody", "layout", body(layout(6)))
    write("SimBody", "empty_item", b"<?xml version=\"1.0\"?><kiv><ct>1</ct><p0><ct>2</ct><i0/>"
          b"<i1>&lt;&amp;&gt;</i1></p0></kiv>")
    write("SimBody", "missing", b"<kiv><ct>3</ct><p0><ct>1</ct><i0>a</i0></p0>"
          b"<p2><ct>1</ct><i0>c</i0></p2></kiv>")
    write("SimBody", "gb2312", body([["\xc4\xe3\xba\xc3", "4294967295", ""]]))


def sim_config_seeds():
    fresh("SimConfig")
    sample = os.path.join(HERE, "..", "tools", "sample", "kivsim.ini")
    with open(sample, "rb") as f:
        write("SimConfig", "sample", f.read())
    write("SimConfig", "small", b"[simulator]\nmember_list_page = 2\nduplicate_login = refuse\n"
          b"[account alice]\npassword = secret\nuser_id = 3\n[conference 5]\nname = Weekly\n"
          b"access = 3, 4\nitem.7 = x\n[member 327687]\nname = Carol\nvalue = 1\n"
          b"[media_server 1]\naddress = 127.0.0.1\nload = 5\n")


def sim_console_seeds():
    fresh("SimConsole")
    write("SimConsole", "commands", b"help\nroom 5\nchairman 5 327687\nspeak 327687 1\n"
          b"right 327687 0\nlock 5 1\nending 5 10\nadd 327688 Dan Smith\nchat 327687 0 hello\n"
          b"rolling 5 news\nkick 327687\nremove 327688\nchairman 5 none\nend 5 -1\n")


def ptlib_seeds():
    fresh("IniConfig")
    write("IniConfig", "crlf", b"; comment\r\n[OTHER]\r\nkey=other\r\n\r\n[PARAMS]\r\n"
          b"  name = value with blanks  \r\nport=1720x\r\nflag=yes\r\nquoted=\"q\"\r\nempty=\r\n")
    write("IniConfig", "launcher", b"[PARAMS]\nserver_1=10.0.0.1:20001\nserver_2=host\n"
          b"account=alice\nremember_password=1\npassword=AQAAANCMnd8\n# end\n[fuzzwritten]\n")
    fresh("ArgList")
    write("ArgList", "client", b"--usrid 327683 --usrname alice --confname \"Weekly meeting\" "
          b"--roomsz 16 --srvip 10.0.0.1 --sigport 20001 --viport 20002 --viport2 20003 "
          b"--auport 20004 --chmpswd secret --acodec 3 --aec 1 --ans 0 --agc 1 --vad 0 "
          b"--clustermode 1 --clusterip 10.0.0.9 --clusterport 20010 --clusterzone zone")
    write("ArgList", "inline", b"--usrid=7 --srvip 1.2.3.4")
    write("ArgList", "own_list", b"h-help.o-output:p:v\0-v -ofile.txt input --help -p 5 -- --help")


def launcher_seeds():
    fresh("SharedBlocks")
    user = lambda uid, name: struct.pack("<i", uid) + name.ljust(256, b"\0")
    # MYSHARE: window, count, users (a window of 2 reads as two servers too).
    write("SharedBlocks", "users", struct.pack("<II", 2, 2) + user(4, b"Bob") + user(34, b"\xc4\xe3"))
    server = (struct.pack("<i", 1) + b"north".ljust(1024, b"\0") + b"10.0.0.1".ljust(100, b"\0") +
              struct.pack("<iiiii", 3, 16880, 20010, 6, 5) + struct.pack("<5i", 12, 0, 2000, 7, 9))
    write("SharedBlocks", "servers", struct.pack("<I", 1) + server)
    write("SharedBlocks", "too_many", struct.pack("<II", 113, 505))
    fresh("ProbeReply")
    write("ProbeReply", "reply", bytes(4) + struct.pack(">II", 7, 42))
    delays = lambda *d: struct.pack("<5i", *d)
    write("ProbeReply", "servers", delays(12, 0, 2000, 7, 9) + struct.pack("<i", 5) +
          delays(1, 1, 1, 1, 1) + struct.pack("<i", 30) + delays(2000, 2000, 2000, 2000, 2000) +
          struct.pack("<i", -1))
    fresh("LauncherSettings")
    write("LauncherSettings", "remembered", b"[PARAMS]\nserver_1=10.0.0.1:20001\nserver_2=host\n"
          b"server_3=\nserver_5=last\naccount=alice\nremember_password=1\npassword=PROT:7077\n")
    write("LauncherSettings", "plain", b"[PARAMS]\r\nserver_1=\"quoted\"\r\naccount = bob \r\n"
          b"remember_password=yes\r\npassword=not protected\r\n")


if __name__ == "__main__":
    launcher_seeds()
    ptlib_seeds()
    dispatch_seeds()
    handlers_seeds()
    member_list_seeds()
    sim_room_seeds()
    sim_body_seeds()
    sim_config_seeds()
    sim_console_seeds()
