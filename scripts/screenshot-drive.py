"""Brings a window of the running program into the state screenshot.sh
photographs, as a user would, through the accessibility bus (AT-SPI):

    screenshot-drive.py accuracy   the comparison window's Accuracy tab, a
                                   sweep over the noise levels run to its end
    screenshot-drive.py signal     the Signal window with the focus on its
                                   tones table, so no text cursor blinks

Exit status 0 when the window got there."""
import subprocess
import sys
import time

import pyatspi

from atspiwalk import nodes, program
import atspiwalk

DEADLINE = time.monotonic() + 120


def wait_for(what, find):
    return atspiwalk.wait_for(what, find, DEADLINE)


def control(app, role, name):
    return wait_for(f"the {role} {name!r}",
                    lambda: next((n for n in nodes(app)
                                  if n.getRoleName() == role and n.name == name), None))


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def run_sweep(app):
    press(control(app, "page tab", "Accuracy"))
    press(control(app, "radio button", "Sweep from"))
    start = control(app, "push button", "Start")
    wait_for("Start to be enabled", lambda: enabled(start))
    press(start)
    wait_for("the study to start", lambda: not enabled(start))
    wait_for("the study to end", lambda: enabled(start))


def focus_tones(app):
    # The bridge cannot move the focus to a table: a click on the table's
    # empty lower part does, where the bus says the table is.
    tones = control(app, "table", "Tones found")
    box = tones.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height - 8), "click", "1"], check=True)
    wait_for("the focus on the tones", lambda: tones.getState().contains(pyatspi.STATE_FOCUSED))


app = wait_for("the program on the accessibility bus", program)
{"accuracy": run_sweep, "signal": focus_tones}[sys.argv[1]](app)
