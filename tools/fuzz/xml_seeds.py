"""Writes the XML parts of the sample workbooks of the tests into a folder, each after a byte that sets the pieces."""

import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parents[2] / "tests" / "sheets"))
import samples

folder = Path(sys.argv[1])
for name in ["openpyxl.xlsx", "rare_markup.xlsx"]:
    path = folder / name
    samples.write(path)
    archive = zipfile.ZipFile(path)
    for index, entry in enumerate(archive.namelist()):
        if entry.endswith(".xml") or entry.endswith(".rels"):
            (folder / f"{path.stem}_{index}").write_bytes(bytes([index]) + archive.read(entry))
    path.unlink()
(folder / "markup").write_bytes(
    b"\x05<?xml version='1.0'?><a b='&amp;&#10;\r\n'><![CDATA[x]]><!-- c --><?p q?>&lt;&#x4e2d;\r\n</a>")
