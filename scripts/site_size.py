#!/usr/bin/env python3
"""Prints the size of a built site folder as the README gives it: the whole folder, and what the
game's page needs (every file but those files.json lists as "later"), in bytes and compressed
with gzip -9 file by file, as a server that compresses sends them.
Usage: scripts/site_size.py build-web/site"""
import gzip
import json
import os
import sys


def sizes(folder, names):
    raw = packed = 0
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9, mtime=0))
    return raw, packed


def main():
    folder = sys.argv[1]
    every = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
    with open(os.path.join(folder, "files.json")) as f:
        later = set(json.load(f).get("later", []))
    whole = sizes(folder, every)
    page = sizes(folder, [n for n in every if n not in later])
    print(f"site: {folder}: {whole[0]:,} bytes ({whole[1]:,} gzip-compressed); "
          f"the game's page needs {page[0]:,} ({page[1]:,})")


main()
