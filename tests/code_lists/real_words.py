"""Writes the real text that the encoding test places in lists: a kind, a tab and a text on each line.

word: nouns and names of places and bodies from the word-segmentation dictionary; traditional: their traditional
forms; given: the given names of the dictionary's person names; beyond: every character of GBK beyond GB2312;
foreign: the names of countries, languages and currencies in the languages of the world, from the translations of the
ISO code lists."""
import gettext
import glob
import subprocess
import sys

DICTIONARY = "/usr/lib/python3/dist-packages/jieba/dict.txt"


def in_gbk(text):
    try:
        text.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


words, given = [], set()
with open(DICTIONARY, encoding="utf-8") as dictionary:
    for line in dictionary:
        word, frequency, tag = line.split()
        if not all("\u4e00" <= c <= "\u9fff" for c in word) or not in_gbk(word):
            continue
        if tag == "nr" and len(word) == 3:
            given.add(word[1:])
        elif tag in ("n", "ns", "nt", "nz", "vn") and 2 <= len(word) <= 4 and int(frequency) >= 3:
            words.append(word)
converted = subprocess.run(["opencc", "-c", "s2t.json"], input="\n".join(words), capture_output=True, text=True,
                           check=True).stdout.split("\n")
traditional = [t for w, t in zip(words, converted) if t != w and in_gbk(t)]
beyond = []
for lead in range(0x81, 0xFF):
    for trail in range(0x40, 0xFF):
        if trail == 0x7F or (lead >= 0xA1 and trail >= 0xA1):
            continue
        try:
            character = bytes([lead, trail]).decode("gbk")
        except UnicodeDecodeError:
            continue
        if character.isprintable() and not "\ue000" <= character <= "\uf8ff":
            beyond.append(character)
foreign = set()
for domain in ("iso_3166-1", "iso_639-2", "iso_4217"):
    for catalogue in glob.glob(f"/usr/share/locale/*/LC_MESSAGES/{domain}.mo"):
        with open(catalogue, "rb") as translations:
            for english, translated in gettext.GNUTranslations(translations)._catalog.items():
                # Chinese names are the other kinds' business; a name of a list stands in the basic plane.
                if (isinstance(english, str) and english and translated != english and translated.isprintable()
                        and not any("\u3400" <= c <= "\u9fff" or ord(c) > 0xFFFF for c in translated)
                        and any(ord(c) > 0x7F for c in translated) and len(translated) <= 40):
                    foreign.add(translated.replace("~", "-"))
with open(sys.argv[1], "w", encoding="utf-8") as out:
    for kind, texts in (("word", words), ("traditional", traditional), ("given", sorted(given)), ("beyond", beyond),
                        ("foreign", sorted(foreign))):
        out.writelines(f"{kind}\t{text}\n" for text in texts)
