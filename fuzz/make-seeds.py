#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets into fuzz/corpus/<target>/.

The firmware seeds are the bundled examples and small files with one kind of
trouble each; the boot-loader seeds are whole sessions as a host sends them
(byte, pause after it in 5 ms steps), the link seeds answers an instrument
may give. Run again after a change of the formats; the files are committed.
"""
import os
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
KEY = "Kolpa58Tzu71qe"


def encipher(text):
    out, j = [], 0
    for c in text:
        if c in "\r\n":
            out.append(c)
            continue
        k = ALPHABET.index(KEY[j])
        j = (j + 1) % len(KEY)
        out.append(ALPHABET[(ALPHABET.index(c) + k) % 62] if c in ALPHABET else c)
    return "".join(out)


def record(kind, address, digits, data):
    body = bytes([len(data) + digits // 2 + 1]) + address.to_bytes(digits // 2, "big") + bytes(data)
    checksum = ~sum(body) & 0xFF
    return "S" + kind + (body + bytes([checksum])).hex().upper()


def write(target, name, content):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(content.encode("latin-1") if isinstance(content, str) else content)


FIRMWARE = {
    "example.mot": (ROOT / "examples/example.mot").read_text(),
    "two-pages-lf.mot": "\n".join([record("0", 0, 4, b"hdr"), record("2", 0x012300, 6, range(32)),
                                    record("2", 0x0124F0, 6, range(32)), record("9", 0, 4, b"")]) + "\n",
    "split-last-page.mot": record("2", 0xFFFFF0, 6, range(40)) + "\r\n",
    "ignored-types.mot": "\r\n".join([record("3", 0x1000, 4, b"ab"), record("5", 3, 4, b""),
                                       record("8", 0, 6, b""), "S1", "XYZ", "s2050001007F00"]) + "\r\n",
    "bad-checksum-and-hex.mot": "S2060000000102FF\r\nS2060000ZZ0000\r\nS20600000102\r\n",
    "lone-cr.mot": "S2060000000102F6\rS2060001000102F5\r\n",
}
for name, text in FIRMWARE.items():
    for target in ("firmware_file", "record_line"):
        write(target, name, text)
write("firmware_file", "example.moc", (ROOT / "examples/example.moc").read_text())

write("vigenere", "example.moc", (ROOT / "examples/example.moc").read_text())
write("vigenere", "crlf-nul.txt", encipher("S2240100000B30\r\nABCDEFGHIJKLMNOPQRSTUV\rxyz\n") + "\0tail")
write("vigenere", "bad-after-sixteen.txt", encipher("0123456789abcdefghij") + "-" + encipher("zz"))


def connect():
    steps = [(0xB1, 50), (0xB1, 50), (0x00, 50)] + [(0x00, 50)] * 16 + [(0xFB, 100), (0x70, 15)]
    steps += [(b, 100) for b in (0xF5, 0xDF, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0)]
    steps += [(0x70, 100), (0x75, 100), (0xA7, 1000), (0xD0, 1000), (0x70, 15), (0xFD, 1000), (0x50, 50)]
    return steps


def page(number, fill):
    steps = [(0x41, 0), (number & 0xFF, 0), (number >> 8, 0)] + [((fill + i) & 0xFF, 0) for i in range(255)]
    return steps + [(fill, 140), (0x70, 50)]


def session(steps):
    return bytes(x for byte, ms in steps for x in (byte, min(255, (ms + 4) // 5)))


FINISH = [(0x70, 15), (0xFD, 1000)]
write("boot_loader", "good-two-pages.bin", session(connect() + page(0x0100, 1) + page(0x0101, 7) + FINISH))
write("boot_loader", "no-pages.bin", session(connect() + FINISH))
write("boot_loader", "cut-in-page.bin", session(connect() + page(0x2000, 3)[:100]))
write("boot_loader", "short-pauses.bin", session([(b, 0) for b, _ in connect() + page(5, 0) + FINISH]))
write("boot_loader", "after-close.bin", session(connect() + FINISH + [(0x41, 0), (0x00, 0)]) + b"\x01")

write("link", "answer.bin", b"\x01\xb0")
write("link", "noise-answer-rest.bin", b"\x07\x13\xff\x00\xb0\x41\x42\x43\x44\x45\x46\x47\x48")
write("link", "wrong-answer.bin", b"\x3f\xb1\xb1\xa0")
