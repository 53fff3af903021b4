"""The running program as the accessibility bus (AT-SPI) shows it: waiting
for a state rather than a time, finding the program among the bus's
applications, and walking its tree. Shared by screenshot-drive.py and the
accessibility test's tree check."""
import sys
import time

import pyatspi


def wait_for(what, find, deadline, step=0.2):
    """find()'s first true answer, asked every step seconds; exits with a
    line naming what was waited for when time.monotonic() passes deadline."""
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(step)
    sys.exit(f"gave up waiting for {what}")


def program():
    """The program's application on the bus, or None before it is there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "fftbench":
            return app
    return None


def nodes(acc):
    """acc and everything below it, depth first."""
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)
