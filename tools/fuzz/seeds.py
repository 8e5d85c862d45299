"""What the seed scripts share."""

import sys
from pathlib import Path


def write_seeds(texts, encoding="gbk"):
    """Writes each text as a file into the folder that the command line names."""
    for number, text in enumerate(texts):
        (Path(sys.argv[1]) / f"seed_{encoding}_{number}").write_bytes(text.encode(encoding))
