#!/bin/sh
# Runs one test case on the X11 platform over a private X server of its own, with no window
# manager (xvfb-run -a): for the cases that need a real window system's stacking and input,
# which Qt's offscreen platform does not have. Without xvfb-run the case is reported skipped,
# with what to install.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "[  SKIPPED ] this case needs a private X server: xvfb-run is not installed (sudo apt-get install xvfb xauth)"
    exit 0
fi
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
