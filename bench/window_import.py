#!/usr/bin/python3
"""One import through the real program's window, timed from outside.

Starts a private X display (Xvfb), runs the program from a folder of its own
whose COM1 is the simulated indicator already running, waits until a probe
has been answered, clicks the import button and waits for the complete file.
Prints key=value lines:

  click_to_file_s   from just before the click to the complete file on disk
  cpu_import_s      CPU of the program (all its threads) over that span and
                    the 0.3 s after it in which it shows the result
  cpu_startup_s     CPU of the program up to the click

Needs Xvfb and xdotool (Debian: xvfb, xdotool). Standard library only.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Where the import button's centre is in the window, in pixels.
IMPORT_BUTTON = (544 + 123 // 2, 240 + 48 // 2)
SETTLE_S = 0.3


def cpu_ns(pid):
    """CPU time of every thread of the process so far, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that just ended
    return total


def wait_until(what, check, deadline, interval=0.01):
    end = time.monotonic() + deadline
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            sys.exit(f"window_import: no {what} within {deadline} s")
        time.sleep(interval)


def start_display(stack):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stack.append(xvfb)
    os.close(write_end)
    data = b""
    while not data.endswith(b"\n"):
        chunk = os.read(read_end, 64)
        if not chunk:
            sys.exit("window_import: Xvfb gave no display number")
        data += chunk
    os.close(read_end)
    return f":{int(data)}"


def probes(sim_log):
    with open(sim_log, "rb") as f:
        return f.read().count(b'command "P"')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder of the built program and its language files")
    parser.add_argument("--port-link", required=True, help="the simulator's link, e.g. WORK/ports/COM200")
    parser.add_argument("--sim-log", required=True, help="the simulator's log, to see its probes")
    parser.add_argument("--expected-size", type=int, required=True, help="bytes of the complete file")
    parser.add_argument("--out", required=True, help="where to leave the file the program wrote")
    args = parser.parse_args()

    stack = []
    home = tempfile.mkdtemp(prefix="pesades-bench-window-")
    try:
        for name in ("pesades", "LANGUAGE_ESP.dat", "LANGUAGE_ENG.dat"):
            shutil.copy2(os.path.join(args.bin, name), home)
        os.mkdir(os.path.join(home, "ports"))
        os.symlink(os.path.abspath(args.port_link), os.path.join(home, "ports", "COM1"))
        with open(os.path.join(home, "DB_ORVETA.ini"), "wb") as f:
            f.write(b"[LANGUAGE]\r\nLanguage=ENG\r\n[SERIAL]\r\nPort=1\r\nBaud=9600\r\n")
        destination = os.path.join(home, "Weighings.txt")
        runtime = os.path.join(home, ".runtime")
        os.mkdir(runtime, 0o700)

        env = dict(os.environ, DISPLAY=start_display(stack), QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
        env.pop("XAUTHORITY", None)
        xdotool = lambda *a: subprocess.run(["xdotool", *map(str, a)], env=env, capture_output=True,
                                            text=True, timeout=30).stdout
        program = subprocess.Popen([os.path.join(home, "pesades")], cwd=home, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stack.append(program)

        window = wait_until("window", lambda: xdotool("search", "--onlyvisible", "--pid", program.pid).split(), 30)
        geometry = dict(line.strip().split(": ", 1) for line in
                        xdotool("getwindowgeometry", window[0]).splitlines()[1:] if ": " in line)
        x, y = (int(v) for v in geometry["Position"].split()[0].split(","))
        xdotool("mousemove", x + IMPORT_BUTTON[0], y + IMPORT_BUTTON[1])

        # Between two probes: one answered probe has enabled the button, the
        # next is most of a second away.
        seen = probes(args.sim_log)
        wait_until("answered probe", lambda: probes(args.sim_log) >= seen + 2, 10)
        time.sleep(SETTLE_S)

        cpu_before = cpu_ns(program.pid)
        start = time.monotonic()
        xdotool("click", "1")
        complete = lambda: os.path.exists(destination) and os.path.getsize(destination) == args.expected_size
        wait_until("complete file", complete, 120, interval=0.002)
        click_to_file = time.monotonic() - start
        time.sleep(SETTLE_S)
        cpu_after = cpu_ns(program.pid)
        if program.poll() is not None:
            sys.exit(f"window_import: the program ended with status {program.returncode}")
        shutil.copy2(destination, args.out)

        print(f"click_to_file_s={click_to_file:.4f}")
        print(f"cpu_import_s={(cpu_after - cpu_before) / 1e9:.4f}")
        print(f"cpu_startup_s={cpu_before / 1e9:.4f}")
    finally:
        for proc in reversed(stack):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
