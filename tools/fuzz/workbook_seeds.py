"""Writes the sample workbooks of the tests into a folder, each also without its container."""

import sys
import zipfile
from pathlib import Path

from xlrd.compdoc import CompDoc

sys.path.insert(0, str(Path(__file__).parents[2] / "tests" / "sheets"))
import samples

folder = Path(sys.argv[1])
names = ["xlwt.xls", "rare_records.xls", "excel95.xls", "openpyxl.xlsx", "rare_markup.xlsx", "unworked_formulas.xlsx"]
for name in names:
    path = folder / name
    samples.write(path)
    if path.suffix == ".xls":
        bare = CompDoc(path.read_bytes()).get_named_stream("Workbook")
    else:
        archive = zipfile.ZipFile(path)
        needed = [entry for entry in archive.namelist() if not any(word in entry for word in ["theme", "styles", "docProps"])]
        bare = b"unpacked" + b"".join(b"\0" + entry.encode() + b"\0" + archive.read(entry) for entry in needed)
    (folder / f"bare_{name}").write_bytes(bare)
