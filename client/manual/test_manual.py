#!/usr/bin/env python3
"""Reads the compiled user manual back with chmls:

    test_manual.py MANUAL.chm

- every page of contents.txt is in it, in code page 936 and saying so, with
  its title and some Chinese text;
- the table of contents lists every page under its title, in the order of
  contents.txt, and nothing else;
- the index lists every page's title and index words, each to its page,
  and the pages' links lead to pages of the manual.
Prints each fault and ends with status 1 when there is one.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_manual  # noqa: E402


def chmls(*args):
    run = subprocess.run(["chmls", "-p", *args], capture_output=True)
    if run.returncode != 0:
        raise RuntimeError("chmls %s failed: %s" % (" ".join(args), run.stderr.decode(errors="replace")))
    return run.stdout


def extract(chm, name, folder):
    out = os.path.join(folder, name.strip("/").replace("/", "_"))
    chmls("extract", chm, name, out)
    if not os.path.isfile(out):
        raise RuntimeError("%s holds no %s" % (chm, name))
    with open(out, "rb") as f:
        return f.read()


def sitemap_items(text):
    """(name, local) of each item of a table of contents or an index."""
    items = []
    for obj in re.findall(r'<OBJECT type="text/sitemap">(.*?)</OBJECT>', text, re.S):
        name = re.search(r'<param name="Name" value="([^"]*)">', obj)
        local = re.search(r'<param name="Local" value="([^"]*)">', obj)
        items.append((name.group(1) if name else None, local.group(1) if local else None))
    return items


def check(chm):
    if not os.path.isfile(chm):
        return ["%s is missing" % chm]
    faults = []
    pages = make_manual.contents()
    listing = chmls("-n", "list", chm).decode("latin-1").split()
    with tempfile.TemporaryDirectory() as folder:
        for page, title, _ in pages:
            if "/" + page not in listing:
                faults.append("page %s is not in the manual" % page)
                continue
            text = extract(chm, "/" + page, folder).decode("gbk")
            if "charset=gb2312" not in text:
                faults.append("page %s does not say its code page" % page)
            if "<title>%s</title>" % title not in text:
                faults.append("page %s is not titled %s" % (page, title))
            body = re.sub(r"<[^>]+>", "", text.split("<body>", 1)[-1])
            if len(re.findall(r"[\u4e00-\u9fff]", body)) < 100:
                faults.append("page %s has hardly any text" % page)
            for link in re.findall(r'href="([^"#]+)"', text):
                if "/" + link not in listing:
                    faults.append("page %s links to %s, which is not in the manual" % (page, link))
        toc = sitemap_items(extract(chm, "/toc.hhc", folder).decode("gbk"))
        wanted = [(title, page) for page, title, _ in pages]
        if toc != wanted:
            faults.append("the table of contents lists %s, not %s" % (toc, wanted))
        index = set(sitemap_items(extract(chm, "/index.hhk", folder).decode("gbk")))
        for page, title, words in pages:
            for word in [title] + words:
                if (word, page) not in index:
                    faults.append("the index does not lead from %s to %s" % (word, page))
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    faults = check(sys.argv[1])
    for fault in faults:
        print("manual: " + fault)
    print("manual: %s" % ("%d faults" % len(faults) if faults else "complete"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
