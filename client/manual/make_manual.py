#!/usr/bin/env python3
"""Compiles the user manual "KIV视频会议软件终端使用手册1.0.chm", which the
client's menu command "用户手册" opens beside the program.

    make_manual.py --chmcmd CHMCMD --work DIR --out FILE.chm

contents.txt lists the pages in reading order, one a line:
    page.html | title | index word, index word, ...
The first page opens with the manual. The pages are kept here in UTF-8; the
help viewer reads a Chinese manual's table of contents and index in code
page 936, so every file goes into DIR in that code page (the pages saying
so in their charset), with the table of contents, the index and the project
made from the list, and chmcmd compiles them there.
"""
import argparse
import html
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "KIV视频会议软件终端使用手册"


def contents():
    pages = []
    with open(os.path.join(HERE, "contents.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            page, title, words = (part.strip() for part in line.split("|"))
            pages.append((page, title, [w.strip() for w in words.split(",") if w.strip()]))
    return pages


def sitemap_item(name, local):
    return ('<LI> <OBJECT type="text/sitemap">\n'
            '  <param name="Name" value="%s">\n'
            '  <param name="Local" value="%s">\n'
            '  </OBJECT>\n' % (html.escape(name), local))


def sitemap(items):
    return ('<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD>\n'
            '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">\n</HEAD>\n<BODY>\n'
            '<OBJECT type="text/site properties">\n  <param name="ImageType" value="Folder">\n</OBJECT>\n'
            '<UL>\n%s</UL>\n</BODY>\n</HTML>\n' % "".join(items))


def write_gbk(path, text):
    with open(path, "w", encoding="gbk", newline="\r\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chmcmd", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    pages = contents()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    for page, title, _ in pages:
        with open(os.path.join(HERE, page), encoding="utf-8") as f:
            text = f.read()
        if "<title>%s</title>" % title not in text:
            sys.exit("manual: %s is not titled \"%s\" as contents.txt says" % (page, title))
        write_gbk(os.path.join(args.work, page), re.sub(r"charset=utf-8", "charset=gb2312", text))
    write_gbk(os.path.join(args.work, "toc.hhc"),
              sitemap(sitemap_item(title, page) for page, title, _ in pages))
    index = sorted({(word, page) for page, title, words in pages for word in [title] + words},
                   key=lambda entry: entry[0].encode("gbk"))
    write_gbk(os.path.join(args.work, "index.hhk"), sitemap(sitemap_item(word, page) for word, page in index))
    project = ["[OPTIONS]",
               "Compatibility=1.1 or later",
               "Compiled file=manual.chm",
               "Contents file=toc.hhc",
               "Index file=index.hhk",
               "Default topic=%s" % pages[0][0],
               "Display compile progress=No",
               "Full-text search=Yes",
               "Binary TOC=No",
               "Binary Index=No",
               "Language=0x804 中文(中国)",
               "Title=%s" % TITLE,
               "",
               "[FILES]"] + [page for page, _, _ in pages] + [""]
    write_gbk(os.path.join(args.work, "manual.hhp"), "\n".join(project))
    run = subprocess.run([args.chmcmd, "--no-html-scan", "manual.hhp"], cwd=args.work,
                         capture_output=True, text=True, errors="replace")
    compiled = os.path.join(args.work, "manual.chm")
    if run.returncode != 0 or not os.path.isfile(compiled):
        sys.exit("manual: chmcmd failed:\n%s%s" % (run.stdout, run.stderr))
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    shutil.copyfile(compiled, args.out)


if __name__ == "__main__":
    main()
