"""Running one scenario in a world of its own, shared by the Linux and the
Wine end-to-end runners."""

import os
import shutil
import time
import traceback

from procs import Failure, Stack


def run(name, scenarios, make_box, artifact_root, label=None):
    """Runs scenarios[name](box) in make_box(artifacts, stack), artifacts going to
    ARTIFACT_ROOT/NAME; prints PASS or FAIL under label (default: name) and
    returns whether it passed. Whatever happens, every process is stopped and
    the box removed."""
    artifacts = os.path.join(artifact_root, name)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    stack = Stack()
    box = None
    start = time.monotonic()
    ok = False
    try:
        box = make_box(artifacts, stack)
        scenarios[name](box)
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
    print(f"{'PASS' if ok else 'FAIL'} {label or name} ({time.monotonic() - start:.1f} s), artifacts in {artifacts}")
    return ok


def stop_on_signal(signum, _frame):
    # Unwinds through each scenario's cleanup, as a failure would.
    raise KeyboardInterrupt(f"signal {signum}")
