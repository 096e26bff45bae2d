#!/usr/bin/env python3
"""Writes, for each named WebView2 interface, a class implementing every method of it (and of
the interfaces it extends, IUnknown aside) with E_NOTIMPL, read from the SDK's own header. The
runtime double derives from these and implements only what the host calls.
Usage: make_stubs.py <WebView2.h> <out.hpp> <interface>..."""
import re
import sys

header, out_hpp, *wanted = sys.argv[1:]
text = open(header, encoding="utf-8", errors="replace").read()
comment = re.compile(r"/\*.*?\*/", re.S)
declaration = re.compile(
    r'MIDL_INTERFACE\("[0-9a-fA-F-]{36}"\)\s*\n\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:(.*?)\n\s*\};',
    re.S)
method = re.compile(r"virtual\s+(\w+)\s+STDMETHODCALLTYPE\s+(\w+)\(\s*(.*?)\)\s*=\s*0;", re.S)

interfaces = {}
for name, base, body in declaration.findall(text):
    methods = []
    for result, method_name, params in method.findall(comment.sub("", body)):
        params = " ".join(params.split())
        methods.append((result, method_name, params))
    interfaces[name] = (base, methods)


def all_methods(name):
    if name not in interfaces:
        return []  # IUnknown: the double's own
    base, methods = interfaces[name]
    return all_methods(base) + methods


with open(out_hpp, "w", encoding="utf-8") as h:
    h.write("// Generated from the WebView2 SDK's header.\n#pragma once\n#pragma GCC system_header\n\n")
    h.write("#include <WebView2.h>\n\nnamespace corvane::webview2_double {\n\n")
    for name in wanted:
        if name not in interfaces:
            sys.exit(f"{name} is not in {header}")
        h.write(f"class NotImplemented_{name} : public {name} {{\n public:\n")
        for result, method_name, params in all_methods(name):
            if result != "HRESULT":
                sys.exit(f"{name}::{method_name} does not return HRESULT")
            h.write(f"  HRESULT STDMETHODCALLTYPE {method_name}({params}) override {{ return E_NOTIMPL; }}\n")
        h.write("};\n\n")
    h.write("}  // namespace corvane::webview2_double\n")
