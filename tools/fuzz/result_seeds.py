"""Writes results of issued and of refused invoices, in the XML form and the text form, and in files that do not hold
what they say."""

from seeds import mislabelled, write_byte_seeds, write_seeds


def xml(*responses):
    body = "".join(f"<RESPONSE_COMMON_FPKJ>{fields}</RESPONSE_COMMON_FPKJ>\r\n" for fields in responses)
    return f'<?xml version="1.0" encoding="gbk"?>\r\n<business id="FPKJ">{body}</business>'


def issued(serial, date):
    return (f"<FPQQLSH>{serial}</FPQQLSH><JQBH>499000000001</JQBH><FP_DM>044001900111</FP_DM><FP_HM>00000001</FP_HM>"
            f"<KPRQ>{date}</KPRQ><FP_MW>03&lt;7*+/</FP_MW><JYM>1234567890</JYM><BZ><![CDATA[订单1]]></BZ>"
            "<RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG>")


REFUSED = "<RETURNCODE>9999</RETURNCODE><RETURNMSG>当前单据已开具</RETURNMSG>"

ISSUED = xml(issued("2401020304050000001", "20240102030405"))
TEXT_ISSUED = "a.xml,开具结果：1,对应发票信息:普通发票，044001900111,00000001\r\n"

write_seeds([
    ISSUED,
    xml(REFUSED, issued("", "2024年01月02日")),
    '<!DOCTYPE business [<!ENTITY a "错"><!ENTITY b "&a;&a;">]><business>&b;<a><a><a><a><a/></a></a></a></a></business>',
    xml(REFUSED),
    TEXT_ISSUED,
    "a.xml,开具结果:0,开具失败原因:已成功填开\r\na.xml,开具结果:２,开具失败原因:甲\r\n",
])
write_byte_seeds("mislabelled", mislabelled(ISSUED) + mislabelled(TEXT_ISSUED))
