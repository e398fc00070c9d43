"""End-to-end tests: the built program in a private X display, driven by the
mouse and keyboard, with the simulated indicator as its serial port.

usage: e2e.py BIN_DIR ARTIFACT_DIR [SCENARIO...]   (all scenarios when none named)

Each scenario runs in a folder of its own with its own display; screenshots
and logs go to ARTIFACT_DIR/SCENARIO/."""

import os
import shutil
import signal
import sys
import time
import traceback

# Nothing is written into the source tree, not even bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from procs import Failure, Stack  # noqa: E402
from sandbox import Sandbox  # noqa: E402
from scenarios import SCENARIOS  # noqa: E402

TOOLS = ["Xvfb", "openbox", "xdotool", "xwd", "xwininfo", "xprop"]


def run(name, bin_dir, artifact_root):
    artifacts = os.path.join(artifact_root, name)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    stack = Stack()
    box = None
    start = time.monotonic()
    ok = False
    try:
        box = Sandbox(bin_dir, artifacts, stack)
        SCENARIOS[name](box)
        ok = True
    except Failure as e:
        print(f"FAIL {name}: {e}")
    except Exception:
        print(f"ERROR {name}:\n{traceback.format_exc()}")
    finally:
        if not ok and box is not None:
            try:
                box.snap("failure")
            except Exception as e:
                print(f"  (no screenshot of the failure: {e})")
        try:
            stack.close()
        except Exception as e:
            print(f"  stopping the processes: {e}")
            ok = False
        if box is not None:
            box.remove()
    print(f"{'PASS' if ok else 'FAIL'} {name} ({time.monotonic() - start:.1f} s), artifacts in {artifacts}")
    return ok


def stop_on_signal(signum, _frame):
    # Unwinds through each scenario's cleanup, as a failure would.
    raise KeyboardInterrupt(f"signal {signum}")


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
    results = [run(n, bin_dir, artifact_root) for n in names]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
