"""Reads the running program's accessibility tree through AT-SPI, as a screen
reader does, and checks that every control and both charts are named, the
charts described and the sliders valued. Waits for states, not times: first
for the program to appear on the bus, then for its first cycle (the charts'
descriptions carry their content once it has run). Exit status 0 when all
holds, 1 with one line per fault otherwise."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from atspiwalk import nodes, program  # noqa: E402
import atspiwalk  # noqa: E402

DEADLINE = time.monotonic() + 60


def wait_for(what, find):
    return atspiwalk.wait_for(what, find, DEADLINE, step=0.1)


def by_name(app):
    return {(n.getRoleName(), n.name): n for n in nodes(app)}


app = wait_for("the program on the accessibility bus", program)

def first_cycle_shown():
    descriptions = [n.description for n in nodes(app) if n.getRoleName() == "chart"]
    return (any("RMS" in d for d in descriptions)
            and any("Largest peaks" in d for d in descriptions))


wait_for("the first cycle's chart descriptions", first_cycle_shown)
tree = by_name(app)
faults = []


def expect(role, name):
    node = tree.get((role, name))
    if node is None:
        faults.append(f"no {role} named {name!r}; the tree has {sorted(tree)}")
    return node


for role, name in [("slider", "Noise level"), ("slider", "Frequency"),
                   ("combo box", "Weighting window"), ("panel", "Spectrum Type"),
                   ("radio button", "Magnitude"), ("check box", "Log. Y Axis"),
                   ("table", "Window figures"), ("table", "Component estimates")]:
    expect(role, name)

signal = expect("chart", "Input Signal")
if signal is not None and not ("X from 0 to 500" in signal.description and "RMS" in signal.description):
    faults.append(f"the signal chart's description lacks its ranges or RMS: {signal.description!r}")
spectrum = expect("chart", "FFT")
if spectrum is not None and "Largest peaks" not in spectrum.description:
    faults.append(f"the spectrum chart's description lacks its peaks: {spectrum.description!r}")

for name in ("Noise level", "Frequency"):
    slider = tree.get(("slider", name))
    if slider is not None:
        value = slider.queryValue()
        if (value.minimumValue, value.maximumValue, value.currentValue) != (0, 100, 0):
            faults.append(f"{name} reads {value.currentValue} in {value.minimumValue}.."
                          f"{value.maximumValue}, expected 0 in 0..100 at start")

figures = tree.get(("table", "Window figures"))
if figures is not None:
    table = figures.queryTable()
    cells = {table.getAccessibleAt(r, c).name for r in range(table.nRows)
             for c in range(table.nColumns)}
    if "Coherent gain" not in cells and not any(
            table.getRowHeader(r) and table.getRowHeader(r).name == "Coherent gain"
            for r in range(table.nRows)):
        faults.append("the window figures do not say \"Coherent gain\"")

named = [n for n in nodes(app)
         if n.getRoleName() in ("slider", "combo box", "check box", "radio button", "chart", "table")
         and not n.name.strip()]
for n in named:
    faults.append(f"an unnamed {n.getRoleName()}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
