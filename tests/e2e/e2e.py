"""End-to-end tests: the built program in a private X display, driven by the
mouse and keyboard, with the simulated indicator as its serial port.

usage: e2e.py BIN_DIR ARTIFACT_DIR [SCENARIO...]   (all scenarios when none named)

Each scenario runs in a folder of its own with its own display; screenshots
and logs go to ARTIFACT_DIR/SCENARIO/."""

import os
import shutil
import signal
import sys

# Nothing is written into the source tree, not even bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from runner import run, stop_on_signal  # noqa: E402
from sandbox import Sandbox  # noqa: E402
from scenarios import SCENARIOS  # noqa: E402

TOOLS = ["Xvfb", "openbox", "xdotool", "xwd", "xwininfo", "xprop"]


def main(argv):
    signal.signal(signal.SIGTERM, stop_on_signal)
    if len(argv) < 3:
        print(__doc__)
        return 2
    bin_dir, artifact_root = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    names = argv[3:] or list(SCENARIOS)
    unknown = [n for n in names if n not in SCENARIOS]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if unknown or missing:
        print(f"unknown scenarios {unknown}; known: {list(SCENARIOS)}" if unknown else
              f"missing tools {missing}: install xvfb, openbox, xdotool and x11-utils/x11-apps")
        return 2
    results = [run(n, SCENARIOS, lambda artifacts, stack: Sandbox(bin_dir, artifacts, stack), artifact_root)
               for n in names]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
