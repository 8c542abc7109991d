"""The characters of the Basic Multilingual Plane that the Windows Shift_JIS
code page holds, for the table generators beside this file."""


def cp932_characters():
    """Yields (code point, bytes) for every character above ASCII that the code
    page encodes, in code point order."""
    for cp in range(0x80, 0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        try:
            yield cp, chr(cp).encode("cp932")
        except UnicodeEncodeError:
            continue
