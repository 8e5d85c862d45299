"""Writes a customer list and a goods list in each vendor's layouts, after the digit that picks their reader, also in
files that do not hold what they say."""

from seeds import mislabelled, write_byte_seeds, write_seeds

HEADER = '[分隔符]"~~"\r\n// 每行格式 :\r\n// 编码~~名称\r\n'
XML_LISTS = [
    '1<?xml version="1.0" encoding="{}"?><Data TYPE="KEHUBIANMA"><KHXX>'
    '<Row MC="甲&amp;乙" NSRSBH="91x" DZ="甲路" YHZH="甲银行" YJDZ="a@b.cn"/></KHXX></Data>',
    '3<?xml version="1.0" encoding="{}"?><Data TYPE="SPBIANMA"><SPXX><Row MC="梨" SL="0.09" GGXH="大" JLDW="个" DJ="2" '
    'SPFLBM="1" SPFLBMPID="1030101000000000000" SYYHBZ="0" SLLX="" YHZC="无"/></SPXX></Data>',
    '3<?xml version="1.0" encoding="{}"?><business id="SPBM"><body><BMXX><SPMC>苹果</SPMC><ZZSSL>9%</ZZSSL><GGXH/>'
    "<JLDW>kg</JLDW><DJ>3.5</DJ><PID>1010101010000000000</PID><SYYHBZ>1</SYYHBZ><SLBZ>2</SLBZ>"
    "<ZZSTSGL>a<![CDATA[&]]>b</ZZSTSGL><ZDYBZ>1</ZDYBZ></BMXX></body></business>",
]

TEXT_LISTS = [
    "0{客户编码}" + HEADER + "1~~自动保存~~~~~~~~~~\r\n2~~甲公司~~JGS~~91x~~甲路1号~~甲银行 1~~a@b.cn~~备注\r\n",
    "2{商品编码}" + HEADER + "001~~大米~~~~~~13%~~25kg~~袋~~12.5~~~~~~~~101010101~~是~~~~免税~~1~~50.0\r\n002~~分类~~\r\n",
]

write_seeds([*TEXT_LISTS, *(text.format("GBK") for text in XML_LISTS)])
write_seeds([text.format("UTF-8") for text in XML_LISTS], "utf-8")
write_byte_seeds("mislabelled", [
    text[0].encode() + seed for text in [*TEXT_LISTS, *(text.format("gbk") for text in XML_LISTS)]
    for seed in mislabelled(text[1:])
])

# One field of 200 KB of letters beyond ASCII, of combining marks or of another script is one stretch of text, which
# must be weighed in time that grows with its length alone.
LONG_FIELDS = [("é", "utf-8"), ("é", "gbk"), ("ə", "utf-8"), ("\u0301", "utf-8"), ("Ж", "utf-8"), ("가", "utf-8")]
write_byte_seeds("long_field", [
    (layout[0] + layout[1:].replace("甲", field * (200_000 // len(field.encode(encoding))), 1)).encode(encoding)
    for field, encoding in LONG_FIELDS for layout in [TEXT_LISTS[0], XML_LISTS[0].replace(' encoding="{}"', "")]
])
