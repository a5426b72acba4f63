#!/usr/bin/env python3
"""One release number everywhere: VERSION, the CMake project, qiv72ctl
--version, the newest CHANGELOG.md entry and, when the Windows build is
there, qiv72rc.exe's manifest, its version information (numbers and texts)
and the about box's release line, and the installer of make dist when it
is there.

usage: version_test.py ROOT PROJECT_VERSION QIV72CTL WIN_BIN
Exit 77 (skipped) only for the Windows part, when qiv72rc.exe is not built.
"""
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

root, project_version, ctl, win_bin = Path(sys.argv[1]), sys.argv[2], sys.argv[3], Path(sys.argv[4])
failures = []


def check(what, seen, wanted):
    if seen != wanted:
        failures.append(f"{what}: {seen!r}, not {wanted!r}")


version = (root / "VERSION").read_text().strip()
if not re.fullmatch(r"\d+\.\d+\.\d+", version):
    sys.exit(f"VERSION is no major.minor.patch: {version!r}")
check("CMake project version", project_version, version)
check("qiv72ctl --version", subprocess.run([ctl, "--version"], capture_output=True, text=True).stdout.strip(),
      f"qiv72ctl {version}")
headings = re.findall(r"^## (\d+\.\d+\.\d+)", (root / "CHANGELOG.md").read_text(), re.M)
check("newest CHANGELOG.md entry", headings[0] if headings else None, version)

exe = win_bin / "qiv72rc.exe"
windows = exe.is_file()
if windows:
    data = exe.read_bytes()
    manifest = re.search(rb'<assemblyIdentity type="win32" name="KOV[^>]*version="([^"]*)"', data)
    check("qiv72rc.exe manifest", manifest and manifest.group(1).decode(), version + ".0")
    # VS_FIXEDFILEINFO: signature, structure version, then file and product
    # version as two 32-bit halves each.
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    numbers = struct.unpack("<4I", data[fixed + 8:fixed + 24]) if fixed >= 0 else (0, 0, 0, 0)
    as_text = lambda hi, lo: f"{hi >> 16}.{hi & 0xFFFF}.{lo >> 16}.{lo & 0xFFFF}"
    check("FILEVERSION", as_text(*numbers[0:2]), version + ".0")
    check("PRODUCTVERSION", as_text(*numbers[2:4]), version + ".0")
    for key in ("FileVersion", "ProductVersion"):
        # A string entry: its key, padding to 32 bits, then the value.
        m = re.search(re.escape((key + "\0").encode("utf-16le")) + rb"(?:\0\0)?((?:[^\0]\0)*)\0\0", data)
        check(key, m and m.group(1).decode("utf-16le"), version)
    if ("Release " + version).encode("utf-16le") not in data:
        failures.append(f"the about box has no line 'Release {version}'")

# The installer of make dist, when it is there: its ProductVersion, which
# decides what an upgrade replaces.
msi = root / "build" / "dist" / f"qiv72rc-{version}-win64.msi"
installer = msi.is_file() and shutil.which("msiinfo") is not None
if installer:
    properties = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True).stdout
    product = re.search(r"^ProductVersion\t(.*)$", properties, re.M)
    check("the installer's ProductVersion", product and product.group(1), version)

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"version {version}: VERSION, CMake, qiv72ctl, CHANGELOG.md" +
      (", qiv72rc.exe (manifest, version information, about box)" if windows else "") +
      (", the installer" if installer else ""))
if not windows:
    print(f"SKIPPED the Windows part: no {exe} (make win)")
    sys.exit(77)
