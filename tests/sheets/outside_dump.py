"""Prints a workbook in the form of sheet_dump, as xlrd or openpyxl reads it: outside_dump.py PATH"""

import datetime
import json
import sys

import openpyxl
import xlrd
from openpyxl.utils.datetime import to_excel


def xls_sheets(path):
    def value(cell):
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            return None
        return xlrd.error_text_from_code[cell.value] if cell.ctype == xlrd.XL_CELL_ERROR else cell.value

    for sheet in xlrd.open_workbook(path, logfile=sys.stderr).sheets():
        yield sheet.name, [[value(cell) for cell in row] for row in sheet.get_rows()]


def xlsx_sheets(path):
    def value(content):
        if isinstance(content, datetime.datetime):
            return to_excel(content)
        return int(content) if isinstance(content, bool) else content

    for sheet in openpyxl.load_workbook(path, data_only=True):
        # openpyxl also counts cells that only carry a format.
        used = [cell for row in sheet.rows for cell in row if cell.value is not None]
        height, width = max((cell.row for cell in used), default=0), max((cell.column for cell in used), default=0)
        yield sheet.title, [[value(content) for content in row[:width]] for row in list(sheet.values)[:height]]


path = sys.argv[1]
sheets = xlsx_sheets(path) if path.lower().endswith(".xlsx") else xls_sheets(path)
print(json.dumps({"sheets": [{"name": name, "rows": rows} for name, rows in sheets]}))
