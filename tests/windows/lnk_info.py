#!/usr/bin/env python3
"""Prints the target and the working folder of a Windows shortcut (.lnk), one per line: what the
installer test (installer_test.sh) checks of the Start-menu entry."""
import struct
import sys


def read_strings(data):
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    base_path = ""
    if flags & 0x2:  # HasLinkInfo
        size, header, _flags, _volume, base_offset = struct.unpack_from("<IIIII", data, pos)
        end = data.index(b"\0", pos + base_offset)
        base_path = data[pos + base_offset:end].decode("mbcs" if sys.platform == "win32" else "latin-1")
        if header >= 0x24:  # a Unicode base path follows the ANSI one
            unicode_offset = struct.unpack_from("<I", data, pos + 0x1C)[0]
            start = pos + unicode_offset
            end = start
            while data[end:end + 2] != b"\0\0":
                end += 2
            base_path = data[start:end].decode("utf-16-le")
        pos += size
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            size = count * 2 if unicode else count
            raw = data[pos:pos + size]
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1")
            pos += size
    return base_path, strings


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if data[:4] != b"\x4c\0\0\0":
        sys.exit("not a shortcut: " + sys.argv[1])
    target, strings = read_strings(data)
    print(target or strings.get("relative", ""))
    print(strings.get("workdir", ""))


if __name__ == "__main__":
    main()
