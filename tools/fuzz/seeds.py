"""What the seed scripts share."""

import sys
from pathlib import Path


def write_seeds(texts, encoding="gbk"):
    """Writes each text as a file into the folder that the command line names."""
    for number, text in enumerate(texts):
        (Path(sys.argv[1]) / f"seed_{encoding}_{number}").write_bytes(text.encode(encoding))


def write_byte_seeds(name, seeds):
    """Writes each byte string as a file into the folder that the command line names."""
    for number, seed in enumerate(seeds):
        (Path(sys.argv[1]) / f"seed_{name}_{number}").write_bytes(seed)


def mislabelled(text, declared="gbk"):
    """The text in files that do not hold what they say, or hold two encodings. `declared` is the encoding that an
    XML declaration in the text names, and is made to name the other one."""
    other = "utf-8" if declared.lower() == "gbk" else "gbk"
    half = len(text) // 2
    return [
        b"\xef\xbb\xbf" + text.encode("gbk"),  # the UTF-8 mark over GBK
        b"\xff\xfe" + text.encode("utf-8"),  # the UTF-16 mark over UTF-8
        text.encode("utf-16"),  # UTF-16 with its mark
        text.encode(other),  # declared one way, written the other
        text.replace(declared, other, 1).encode(declared),  # and the other way round
        text[:half].encode("gbk") + text[half:].encode("utf-8"),  # GBK, then UTF-8
        text[:half].encode("utf-8") + text[half:].encode("gbk"),  # UTF-8, then GBK
        text[:half].encode("gbk") + b"\x81" + text[half:].encode("gbk"),  # a stray lead byte
        text[:half].encode("gbk") + b"\xff" + text[half:].encode("gbk"),  # a byte that no character starts with
    ]
