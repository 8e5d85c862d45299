"""Writes sample workbooks without any of our own code: samples.py PATH, where the file's name picks the sample."""

import datetime
import io
import struct
import sys
import zipfile
from pathlib import Path

import openpyxl
import xlwt
from openpyxl.styles import Font
from openpyxl.worksheet.datavalidation import DataValidation
from xlwt.CompoundDoc import XlsDoc

VALUES = [
    ["商品名称", " padded ", "𠮷野家😀", "\ufefftwo\nlines", "<&>\"'", "café", "1090101010000000001"],
    [1, -7, 0.13, 1234.56, -0.07, 1e20, 1234.567890123],
    [],
    [True, False, None, datetime.datetime(2024, 1, 2, 12), "长" * 5000 + "x" * 20, "y" * 9000],
]
FORMULAS = ["A2+D2", 'A1&"甲"', "1/0", "A2>0", "NA()"]


def saved(book):
    file = io.BytesIO()
    book.save(file)
    return file.getvalue()


def xlwt_xls():
    book = xlwt.Workbook()
    book.add_sheet("空")
    sheet = book.add_sheet("数据")
    for row, values in enumerate(VALUES):
        for column, value in enumerate(values):
            sheet.write(row, column, value)
    for column, formula in enumerate(FORMULAS):
        sheet.write(4, column, xlwt.Formula(formula))
    sheet.write_rich_text(5, 0, ["普通", ("加粗", xlwt.easyfont("bold on"))])
    sheet.row(5).set_cell_error(1, "#REF!")
    sheet.write(5, 2, "红", xlwt.easyxf("font: italic on; pattern: pattern solid, fore_colour red"))
    sheet.write(9, 9, None, xlwt.easyxf("borders: top thin"))
    sheet.col(1).width = 9000
    book.add_sheet("说明").write(0, 0, "末页")
    return saved(book)


def openpyxl_xlsx():
    book = openpyxl.Workbook()
    book.active.title = "空"
    sheet = book.create_sheet("数据")
    for values in VALUES + [["=" + formula for formula in FORMULAS], ["#REF!"]]:
        sheet.append(values)
    sheet["J10"].font = Font(bold=True)
    return saved(book)


def template_xlsx():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "明细"
    for values in [["标题"], ["old", "old", "old", "kept"], [], ["old"], [], ["below", "=1+1"]]:
        sheet.append(values)
    sheet["A2"].font = sheet["C2"].font = Font(bold=True)
    sheet.column_dimensions["B"].number_format = "@"
    choices = DataValidation(type="list", formula1="选项!$A$1:$A$2")
    choices.add("C2:C100")
    sheet.add_data_validation(choices)
    hidden = book.create_sheet("选项")
    hidden.append(["是"])
    hidden.sheet_state = "hidden"
    return saved(book)


# What no library here writes is put together by hand.


def record(kind, layout="", *fields, tail=b""):
    body = struct.pack("<" + layout, *fields) + tail
    return struct.pack("<HH", kind, len(body)) + body


def run(kind, records, version=0x600):
    return record(0x809, "4H2I", version, kind, 0xDBB, 0x7CC, 0, 6) + b"".join(records) + record(0x0A)


def xls(workbook_records, sheet_records, version=0x600, name=b"\x01\x00S"):
    def head(offset):
        return run(5, workbook_records + [record(0x85, "IH", offset, 0, tail=name)], version)

    file = io.BytesIO()
    XlsDoc().save(file, head(len(head(0))) + run(0x10, sheet_records, version))
    return file.getvalue()


def cell(kind, row, column, layout="", *fields, tail=b""):
    return record(kind, "3H" + layout, row, column, 0, *fields, tail=tail)


def wide(text):
    return text.encode("utf-16-le")


def rare_records_xls():
    strings = [
        record(0xFC, "IIHBHI", 3, 3, 4, 0x0C, 1, 6, tail=b"ab"),  # narrow, with a format run and phonetics
        record(0x3C, "B", 1, tail=wide("汉字") + b"ru"),  # goes on wide; the run is cut in two
        record(0x3C, tail=b"nsphonet" + struct.pack("<HB", 2, 1) + wide("𠮷")[:2]),
        record(0x3C, "B", 1, tail=wide("𠮷")[2:]),
        record(0x3C, "HB", 3, 0, tail=b"end"),
    ]
    rk = [(-5 << 2) | 2, (1234 << 2) | 3, 0x3FF80000, 0x3FF80001]
    return xls(strings, [
        *[cell(0xFD, 0, index, "I", index) for index in range(3)],
        cell(0xD6, 0, 3, "HB", 1, 1, tail=wide("富") + struct.pack("<3H", 1, 0, 0)),
        record(0xBD, "HH" + "Hi" * 4 + "H", 1, 0, *[field for number in rk for field in (0, number)], 3),
        cell(0x06, 2, 0, tail=b"\0" * 6 + b"\xff\xff" + b"\0" * 8),
        record(0x4BC, tail=b"\0" * 10),
        record(0x207, "HB", 2, 0, tail=b"a"),
        record(0x3C, "B", 1, tail=wide("甲")),
        run(0x20, [cell(0x203, 0, 0, "d", 99), cell(0x203, 7, 7, "d", 99)]),  # a chart
        cell(0x203, 2, 1, "d", 2.5),
    ])


def excel95_xls(code_page=936, text="发票"):
    """One sheet, named by its one text."""
    text = text.encode("gbk")
    return xls([record(0x42, "H", code_page)], [cell(0x204, 0, 0, "H", len(text), tail=text)], 0x500,
               bytes([len(text)]) + text)


def mislabelled95_xls():
    return excel95_xls(1252)


def undefined95_xls():
    """The second byte of 稅 is one that code page 1252 leaves undefined."""
    return excel95_xls(1252, "稅率")


def xlsx(sheet_data, strings="", prologue=""):
    main = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

    def relationships(**targets):
        links = [f'<Relationship Id="{kind}" Type="{office}/{kind}" Target="{to}"/>' for kind, to in targets.items()]
        return f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{"".join(links)}</Relationships>'

    kinds = {"b/book": "sheet.main", "data": "worksheet", "b/texts": "sharedStrings", "b/chain": "calcChain"}
    types = "".join(
        f'<Override PartName="/{name}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.{kind}+xml"/>'
        for name, kind in kinds.items())
    entries = {
        "[Content_Types].xml": f'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">{types}</Types>',
        "_rels/.rels": relationships(officeDocument="/b/book.xml"),
        "b/_rels/book.xml.rels": relationships(worksheet="../data.xml", sharedStrings="Texts.xml", calcChain="chain.xml"),
        "b/book.xml": f'<x:workbook {main} xmlns:q="{office}"><x:sheets><x:sheet name="S" sheetId="1" q:id="worksheet"/></x:sheets></x:workbook>',
        "b/texts.xml": f"<x:sst {main}>{strings}</x:sst>",
        "b/chain.xml": f'<x:calcChain {main}><x:c r="A3" i="1"/></x:calcChain>',
        "data.xml": f'{prologue}<x:worksheet {main}><x:dimension ref="A1:XFD1048576"/><x:sheetData>{sheet_data}</x:sheetData></x:worksheet>',
    }
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries.items():
            archive.writestr(name, content)
    return file.getvalue()


def rare_markup_xlsx():
    return xlsx(
        """<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c/>
             <x:c t="inlineStr"><x:is><x:t>a_x000D_b_x005F_x0041_</x:t></x:is></x:c></x:row>
           <x:row r="3"><x:c><x:f t="shared" si="0" ref="A3:B3">1+1</x:f><x:v> 2 </x:v></x:c>
             <x:c r="B3"><x:f t="shared" si="0"/><x:v>2</x:v></x:c><x:c t="d"><x:v>2024-01-02T12:00:00</x:v></x:c></x:row>
           <x:row><x:c><x:v>1090101010000000001</x:v></x:c><x:c><x:v>12元</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c></x:row>""",
        "<x:si><x:r><x:t>汉</x:t></x:r> <x:r><x:rPr/><x:t>字</x:t></x:r><x:rPh><x:t>han</x:t></x:rPh></x:si>")


def unworked_formulas_xlsx():
    """Formulas whose results are missing or empty in the first row, and kept in the second. The third holds empty text
    results as LibreOffice 4 keeps them, and a text formula without one."""
    return xlsx(
        """<x:row><x:c><x:f>1+1</x:f></x:c><x:c><x:f>1+1</x:f><x:v/></x:c><x:c t="b"><x:f>TRUE()</x:f><x:v> </x:v></x:c>
             <x:c t="str"><x:f>"a"</x:f></x:c><x:c r="F1"><x:f t="shared" si="0" ref="F1:F2">1</x:f></x:c></x:row>
           <x:row><x:c><x:f>1+1</x:f><x:v>2</x:v></x:c><x:c t="str"><x:f>""</x:f><x:v></x:v></x:c><x:c t="e"><x:f>1/0</x:f>
             <x:v>#DIV/0!</x:v></x:c><x:c/><x:c><x:v></x:v></x:c><x:c r="F2"><x:f t="shared" si="0"/><x:v>1</x:v></x:c></x:row>
           <x:row><x:c t="inlineStr"><x:f>""</x:f><x:v t="inlineStr"></x:v></x:c><x:c t="inlineStr"><x:f>""</x:f>
             <x:is><x:t></x:t></x:is></x:c><x:c t="inlineStr"><x:f>""</x:f></x:c></x:row>""")


def patched(content, offset, layout, value):
    content = bytearray(content)
    struct.pack_into(layout, content, offset, value)
    return bytes(content)


def scattered_xls():
    """The second and third sectors have changed places."""
    content = bytearray(xlwt_xls())
    content[1024:2048] = content[1536:2048] + content[1024:1536]
    struct.pack_into("<3I", content, 512 * (1 + struct.unpack_from("<I", content, 76)[0]), 2, 3, 1)
    return content


def looping_xls():
    content = xlwt_xls()
    table = 512 * (1 + struct.unpack_from("<I", content, 76)[0])
    return patched(content, table + 4 * 3, "<I", 1)  # the fourth sector leads back to the second


def deep_directory_xls():
    """Its 48,000 entries form one long chain, which overflows the stack of a reader that recurses."""
    table_sectors, directory_sectors, end = 100, 12_000, 0xFFFFFFFE
    head = patched(xlwt_xls()[:76], 44, "<Q", table_sectors << 32 | table_sectors) + struct.pack("<109I", *range(109))
    table = [end] * table_sectors + list(range(table_sectors + 1, table_sectors + directory_sectors)) + [end]
    entries = (struct.pack("<64sHBx3I48x", wide("x"), 4, 1 if n else 5, end, end, n + 1) for n in range(4 * directory_sectors))
    return head + struct.pack(f"<{len(table)}I", *table).ljust(512 * table_sectors, b"\xff") + b"".join(entries)


def lying_bomb_xlsx():
    content = xlsx(" " * 30_000_000)
    return patched(content, content.rindex(b"PK\x01\x02") + 24, "<I", 1000)  # the size in the directory


BAD = {
    "cut_xls": lambda: xlwt_xls()[:6000],
    "cut_xlsx": lambda: openpyxl_xlsx()[:3000],
    "empty_xls": lambda: b"",
    "html_xls": lambda: "\ufeff <html><table><tr><td>发票".encode(),
    "csv_xls": lambda: "商品名称,数量\r\n".encode("gbk"),
    "password_xls": lambda: xls([record(0x2F, "3H", 0, 1, 2)], []),
    "password_xlsx": lambda: xlwt_xls()
    .replace(wide("Workbook").ljust(64, b"\0") + b"\x12", wide("EncryptedPackage").ljust(64, b"\0") + b"\x22"),
    "string_count_xls": lambda: xls([record(0xFC, "II", 2**32 - 1, 2**32 - 1)], [cell(0xFD, 0, 0, "I", 7)]),
    "far_column_xls": lambda: xls([], [cell(0x203, 0, 256, "d", 1)]),
    "far_row_xlsx": lambda: xlsx('<x:row r="99999999999"/>'),
    "vast_xlsx": lambda: xlsx("".join(f'<x:row><x:c r="XFD{row}"><x:v>1</x:v></x:c></x:row>' for row in range(1, 9999))),
    "bomb_xlsx": lambda: xlsx(" " * 30_000_000),
    "entities_xlsx": lambda: xlsx("&a;", prologue='<!DOCTYPE x [<!ENTITY a "aaaa">]>'),
}


def write(path):
    name = path.name.replace(".", "_")
    path.write_bytes((BAD.get(name) or globals()[name])())


if __name__ == "__main__":
    write(Path(sys.argv[1]))
