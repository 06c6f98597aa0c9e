#!/usr/bin/env python3
"""Writes the archives the zip cases unpack, with Python's zipfile: one
whose members try to leave the target folder, and one with nested folders
and a member stored with execute permission. Run from this folder."""
import zipfile

with zipfile.ZipFile("slip.zip", "w") as z:
    z.writestr("../evil.txt", "escaped by ..\n")
    z.writestr("/tmp/kelvo_zip_absolute_evil.txt", "escaped by an absolute name\n")
    z.writestr("ok/../../evil2.txt", "escaped through a folder\n")
    z.writestr("..\\evil3.txt", "escaped with a backslash\n")
    z.writestr("link/inside.txt", "written through a link\n")
    z.writestr("safe.txt", "stays here\n")

with zipfile.ZipFile("tree.zip", "w") as z:
    z.writestr("a/b/c.txt", "deep\n")
    z.writestr("a/empty/", "")
    info = zipfile.ZipInfo("tool.sh")
    info.external_attr = 0o755 << 16
    z.writestr(info, "#!/bin/sh\necho tool\n")
