#!/usr/bin/env bash
# The program in a real X session with a session bus, read through AT-SPI by
# atspitree.py. The accessibility bus is started by the session bus when the
# first client asks for it. Usage: atspicheck.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${2:-}" != "--inside" ]; then
  # The session bus may not raise its file limit without privileges; it says
  # so and carries on.
  exec xvfb-run -a dbus-run-session -- bash "$here/atspicheck.sh" "$program" --inside \
    2> >(grep -v "fd limit" >&2)
fi
# Qt's bridge starts only when asked to, without a desktop that says so.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" &
app=$!
status=0
/usr/bin/python3 "$here/atspitree.py" || status=$?
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
exit "$status"
