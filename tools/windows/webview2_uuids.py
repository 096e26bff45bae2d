#!/usr/bin/env python3
"""Writes what MinGW needs to use `__uuidof` with the WebView2 SDK's COM interfaces: MinGW's
compiler does not read the uuid annotations of the SDK's header, so each interface's id is
declared again the MinGW way.  Usage: webview2_uuids.py <WebView2.h> <out.hpp>"""
import re
import sys

header, out_hpp = sys.argv[1:3]
text = open(header, encoding="utf-8", errors="replace").read()
pairs = re.findall(r'MIDL_INTERFACE\("([0-9a-fA-F-]{36})"\)\s*\n\s*(\w+)\s*:', text)
if not pairs:
    sys.exit(f"no interfaces found in {header}")


def fields(guid):
    a, b, c, d, e = guid.split("-")
    tail = d + e
    return f"0x{a}, 0x{b}, 0x{c}", ", ".join(f"0x{tail[i:i + 2]}" for i in range(0, 16, 2))


def parts(guid):
    head, tail = fields(guid)
    return f"{head}, {tail}"


with open(out_hpp, "w", encoding="utf-8") as h:
    h.write("// Generated from the WebView2 SDK's header.\n#pragma once\n\n")
    h.write('#include <WebView2.h>\n\n')
    for guid, name in pairs:
        h.write(f"__CRT_UUID_DECL({name}, {parts(guid)})\n")
