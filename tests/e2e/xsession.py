"""A private X display with a window manager, and the user's hands on it."""

import os
import re
import subprocess
import time

from procs import Failure, Proc, poll
from shots import Rect, grab_root

HERE = os.path.dirname(os.path.abspath(__file__))


class XSession:
    """Xvfb on a free display number, with openbox managing the windows.

    The window manager is there for the close box: without one a window has
    no frame, and the only way to ask it to close is the WM_DELETE_WINDOW
    message that a manager sends when its close button is clicked
    (`xdotool windowclose` destroys the window instead, which is no request
    at all). It also gives dialogs the keyboard focus as a desktop would."""

    def __init__(self, log_dir, home, stack):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = stack.push(Proc(
                "Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp", "-noreset"],
                os.path.join(log_dir, "xvfb.log"), pass_fds=(write_end,)))
            os.close(write_end)
            write_end = -1
            number = self._read_display(read_end)
        finally:
            if write_end >= 0:
                os.close(write_end)
            os.close(read_end)
        self.env = dict(os.environ, DISPLAY=f":{number}",
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"))
        self.env.pop("XAUTHORITY", None)
        self.wm = stack.push(Proc(
            "openbox", ["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
            os.path.join(log_dir, "openbox.log"), env=self.env))
        poll("the window manager running", self._wm_ready, 20)

    def _read_display(self, fd):
        import select
        data = b""
        end = time.monotonic() + 20
        while not data.endswith(b"\n"):
            if not self.xvfb.running():
                raise Failure(f"Xvfb ended at start:\n{self.xvfb.log()}")
            if select.select([fd], [], [], 0.2)[0]:
                chunk = os.read(fd, 64)
                if not chunk:
                    break
                data += chunk
            if time.monotonic() > end:
                raise Failure("Xvfb gave no display number within 20 s")
        return int(data.strip())

    def _wm_ready(self):
        if not self.wm.running():
            raise Failure(f"openbox ended at start:\n{self.wm.log()}")
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out, out.strip()

    def run(self, argv, check=True):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({r.returncode}): {r.stderr.strip()}")
        return r.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *map(str, args)], check=check)

    def visible_windows(self, pid):
        """(window id, title) of each window of the process that is on screen."""
        out = self.xdotool("search", "--onlyvisible", "--pid", pid, check=False)
        windows = []
        for wid in out.split():
            name = self.run(["xdotool", "getwindowname", wid], check=False).rstrip("\n")
            windows.append((int(wid), name))
        return windows

    def window_name(self, wid):
        return self.xdotool("getwindowname", wid).rstrip("\n")

    def _info(self, wid, tree=False):
        return self.run(["xwininfo", "-id", str(wid)] + (["-tree"] if tree else []))

    def client_origin(self, wid):
        """Where the window's client area starts on the screen."""
        info = self._info(wid)
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        return x, y

    def frame_rect(self, wid):
        """The window with the manager's frame around it, in screen coordinates."""
        frame = wid
        while True:
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", self._info(frame, tree=True))
            if "(the root window)" in parent.group(2):
                break
            frame = int(parent.group(1), 16)
        info = self._info(frame)
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return Rect(get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))

    def click(self, wid, x, y):
        """A left click at a point of the window's client area."""
        ox, oy = self.client_origin(wid)
        self.click_screen(ox + x, oy + y)

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)
        poll(f"the pointer at ({x},{y})",
             lambda: (f"x:{x} y:{y} " in self.xdotool("getmouselocation"), self.xdotool("getmouselocation")), 5,
             interval=0.02)

    def click_screen(self, x, y):
        self.move_pointer(x, y)
        self.xdotool("click", "1")

    def park_pointer(self):
        """Out of the way, so that nothing shows the hover look."""
        self.move_pointer(0, 0)

    def close_box(self, wid):
        """The centre of the close button in the frame's title bar.

        The title bar holds the close button last (see openbox-rc.xml); the
        button is about as high as the bar and sits one border from the right."""
        frame = self.frame_rect(wid)
        _, client_y = self.client_origin(wid)
        title = client_y - frame.y
        return frame.x + frame.w - title // 2 - 1, frame.y + title // 2 - 1

    def press(self, wid, key):
        """A key typed by the user into the window, after bringing it to the front."""
        self.xdotool("windowactivate", "--sync", wid)
        self.xdotool("key", "--clearmodifiers", key)

    def screenshot(self):
        return grab_root(self.env)
