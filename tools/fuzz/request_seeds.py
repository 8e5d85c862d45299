"""Writes electronic requests of one goods line and of two."""

from seeds import write_seeds

LINE = ("<COMMON_FPKJ_XMXX><FPHXZ>0</FPHXZ><SPBM>1060401020000000000</SPBM><XMMC>*文具*钢笔</XMMC><XMSL>2</XMSL>"
        "<XMJE>100.00</XMJE><SL>0.13</SL><SE>13.00</SE></COMMON_FPKJ_XMXX>")

write_seeds(
    '<?xml version="1.0" encoding="gbk"?>\r\n<business id="FPKJ"><REQUEST_COMMON_FPKJ><COMMON_FPKJ_FPT>'
    "<FPQQLSH>2401020304050000001</FPQQLSH><KPLX>0</KPLX><XSF_NSRSBH>91110108ma01abcd2x</XSF_NSRSBH>"
    "<XSF_MC>青禾文具</XSF_MC><GMF_NSRSBH/><GMF_MC>远山&amp;商贸</GMF_MC>"
    f"<JSHJ>{113 * count}.00</JSHJ><HJJE>{100 * count}.00</HJJE><HJSE>{13 * count}.00</HJSE><BZ>订单1</BZ>"
    f"</COMMON_FPKJ_FPT><COMMON_FPKJ_XMXXS>{LINE * count}</COMMON_FPKJ_XMXXS></REQUEST_COMMON_FPKJ></business>"
    for count in (1, 2))
