#!/usr/bin/env python3
"""The example setups of the Windows download are ones an engineer would
load: every example passes the audio (Full Bypass off), phantom power is on
only where its comment says so, and every line ends with CR LF.

usage: examples_test.py QIV72EXAMPLES WORK_DIR
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

tool, work = sys.argv[1], Path(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
subprocess.run([tool, str(work)], check=True)
examples = sorted(p for p in work.iterdir() if p.suffix in (".c72", ".s72", ".a72"))
failures = []
if len(examples) != 3:
    failures.append(f"{len(examples)} examples, not one per function: {[p.name for p in examples]}")
for path in examples:
    data = path.read_bytes()
    lines = data.split(b"\r\n")
    if lines[-1] != b"" or any(b"\r" in l or b"\n" in l for l in lines):
        failures.append(f"{path.name}: not every line ends with CR LF")
    values = dict(l.decode().split("=", 1) for l in lines if b"=" in l)
    if values.get("Full Bypass") != "0.000000":
        failures.append(f"{path.name}: Full Bypass={values.get('Full Bypass')}")
    phantom_said = "phantom" in values.get("Comment", "").lower()
    inputs = [values[k] for k in ("Input Select Left", "Input Select Right") if k in values]
    phantom_on = [v for v in inputs if float(v) == 2]  # MicPh: microphone with phantom power
    if phantom_on and not phantom_said:
        failures.append(f"{path.name}: phantom power on, though the comment does not say so: {values.get('Comment')!r}")
    if phantom_said and len(phantom_on) != len(inputs):
        failures.append(f"{path.name}: the comment promises phantom power, the inputs are {inputs}")
for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"{len(examples)} examples: Full Bypass off, phantom power as their comments say, CR LF line ends")
