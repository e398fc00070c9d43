"""Child processes that are always stopped, and waiting with a deadline."""

import ctypes
import os
import signal
import subprocess
import time


class Failure(AssertionError):
    pass


def poll(what, check, deadline, interval=0.1):
    """Calls check() until it returns (True, seen) or the deadline passes.

    check returns (ok, seen), seen saying in words what was observed, so that
    a failure tells what the user would have seen instead."""
    start = time.monotonic()
    while True:
        ok, seen = check()
        if ok:
            return time.monotonic() - start, seen
        if time.monotonic() - start > deadline:
            raise Failure(f"{what}: not seen within {deadline:.1f} s; last seen: {seen}")
        time.sleep(interval)


def _die_with_parent():
    # Should the driver itself be killed (a CTest timeout), nothing it started
    # outlives it: no display, simulator or program is left behind.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Proc:
    """One child process with its output in a log file."""

    def __init__(self, name, argv, log_path, **popen):
        self.name = name
        self.log_path = log_path
        self._log = open(log_path, "wb")
        popen.setdefault("stdout", self._log)
        self.p = subprocess.Popen(argv, stderr=self._log, stdin=subprocess.DEVNULL,
                                  preexec_fn=_die_with_parent, **popen)
        self.pid = self.p.pid

    def running(self):
        return self.p.poll() is None

    def wait_exit(self, deadline):
        """The exit code, or None when still running at the deadline."""
        try:
            return self.p.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self):
        if self.p.poll() is None:
            self.p.send_signal(signal.SIGTERM)
            try:
                self.p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()
        for stream in (self.p.stdout,):
            if stream:
                stream.close()
        self._log.close()


class Stack:
    """Stops what was started, last first, whatever happened in between."""

    def __init__(self):
        self._items = []

    def push(self, proc):
        self._items.append(proc)
        return proc

    def close(self):
        errors = []
        while self._items:
            try:
                self._items.pop().stop()
            except Exception as e:  # keep stopping the rest
                errors.append(e)
        if errors:
            raise errors[0]


def read_line(stream, deadline):
    """The first line a child writes to a pipe, without blocking past the deadline."""
    import select
    end = time.monotonic() + deadline
    data = b""
    fd = stream.fileno()
    while b"\n" not in data:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"no line within {deadline} s (got {data!r})")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise Failure(f"stream closed before a line (got {data!r})")
        data += chunk
    return data.split(b"\n", 1)[0].decode()
