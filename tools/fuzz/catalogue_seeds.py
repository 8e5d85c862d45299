"""Writes the sample catalogue, a small one with rarer markup, and the sample in files that do not hold what they say."""

from pathlib import Path

from seeds import mislabelled, write_byte_seeds, write_seeds

SAMPLE = (Path(__file__).parents[2] / "examples" / "catalogue.xml").read_text("utf-8")

write_seeds([
    SAMPLE,
    '<a><b xmlns="x"><SPBM>1</SPBM><c xmlns=""><SPBM>2</SPBM></c></b><SPMC><![CDATA[房]]>&#31199;<i/>金</SPMC>'
    "<SPBMJC/><ZZSSL>1.5%、5e0%、免税、９%</ZZSSL><GJZ>&amp;</GJZ><HZX>N</HZX><PID>0</PID></a>",
])
write_byte_seeds("mislabelled", mislabelled(SAMPLE, "utf-8"))
