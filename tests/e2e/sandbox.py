"""One test's world: a folder holding the program as installed, the simulated
indicator mapped as COM1 in its ports folder, and a display to show it on."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from procs import Failure, Proc, poll, read_line
from shots import Rect, dark_pixels, ink_pixels, yellow_pixels
from xsession import XSession

SPANISH_TITLE = "Importación de pesadas Version 1.000"
ENGLISH_TITLE = "Weighing records import Version 1.000"
MAIN_TITLES = (SPANISH_TITLE, ENGLISH_TITLE)

# How long the window may take to show a change of the link. It promises a
# probe a second and half a second for the answer; the rest is room for a
# loaded two-core machine.
LINK_DEADLINE = 5.0
START_DEADLINE = 30.0
EXIT_DEADLINE = 5.0


class Sandbox:
    def __init__(self, bin_dir, artifacts, stack):
        self.bin_dir = bin_dir
        self.artifacts = artifacts
        self.stack = stack
        self.dir = tempfile.mkdtemp(prefix="pesades-e2e-")
        for name in ("pesades", "LANGUAGE_ESP.dat", "LANGUAGE_ENG.dat"):
            shutil.copy2(os.path.join(bin_dir, name), os.path.join(self.dir, name))
        os.mkdir(os.path.join(self.dir, "ports"))
        self.runtime_dir = os.path.join(self.dir, ".runtime")
        os.mkdir(self.runtime_dir, 0o700)
        try:
            self.x = XSession(artifacts, self.runtime_dir, stack)
        except BaseException:
            shutil.rmtree(self.dir, ignore_errors=True)
            raise
        self._shots = 0
        self._runs = 0

    def path(self, name):
        return os.path.join(self.dir, name)

    def remove(self):
        """Deletes the folder, keeping the settings file the program left."""
        if os.path.exists(self.path("DB_ORVETA.ini")):
            shutil.copy2(self.path("DB_ORVETA.ini"), os.path.join(self.artifacts, "DB_ORVETA.ini"))
        shutil.rmtree(self.dir, ignore_errors=True)

    def settings(self):
        try:
            with open(self.path("DB_ORVETA.ini"), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return None

    def write_settings(self, text):
        with open(self.path("DB_ORVETA.ini"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("latin-1"))

    def start_simulator(self, *options):
        return Simulator(self, options)

    def start_program(self):
        self._runs += 1
        env = dict(self.x.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime_dir)
        proc = Proc("pesades", [self.path("pesades")],
                    os.path.join(self.artifacts, f"pesades-{self._runs}.log"), cwd=self.dir, env=env)
        self.stack.push(proc)
        return Program(self, proc)

    def snap(self, label):
        """Keeps what the screen shows now as an artifact, and returns it."""
        shot = self.x.screenshot()
        self._shots += 1
        shot.save_png(os.path.join(self.artifacts, f"{self._shots:02d}-{label}.png"))
        return shot


class Simulator:
    def __init__(self, box, options):
        self.link = box.path("ports/COM1")
        argv = [os.path.join(box.bin_dir, "simind"), "--link", self.link, *map(str, options)]
        self.proc = box.stack.push(
            Proc("simind", argv, os.path.join(box.artifacts, "simind.log"), stdout=subprocess.PIPE))
        try:
            self.device = read_line(self.proc.p.stdout, 10)
        except Failure as e:
            raise Failure(f"the simulated indicator did not start ({e}):\n{self.proc.log()}")
        if not os.path.islink(self.link):
            raise Failure(f"the simulated indicator made no link at {self.link}")

    def count(self, text):
        return self.proc.log().count(text)

    def wait_for(self, text, deadline, after=0, what=None):
        """Waits until the log holds text more than `after` times."""
        poll(what or f"the simulated indicator logging {text!r}",
             lambda: (self.count(text) > after, self.proc.log().strip().splitlines()[-1:]), deadline)


class Look:
    """What the main window shows, read from its pixels."""

    def __init__(self, shot, origin):
        ox, oy = origin
        at = lambda r: shot.pixels(r.moved(ox, oy))
        # The inner part of the button, where its caption is: the border
        # and the focus frame stay out.
        self.import_dark = dark_pixels(at(MainWindow.IMPORT_BUTTON.inset(8)))
        self.warning_yellow = yellow_pixels(at(MainWindow.WARNING_PICTURE))
        self.disconnected_ink = ink_pixels(at(MainWindow.DISCONNECTED_LABEL))
        self.status_ink = ink_pixels(at(MainWindow.STATUS_LABEL))

    @property
    def import_enabled(self):
        return self.import_dark > 30

    @property
    def warning_shown(self):
        return self.warning_yellow > 100

    @property
    def disconnected_shown(self):
        return self.disconnected_ink > 30

    @property
    def connected(self):
        return self.import_enabled and not self.warning_shown and not self.disconnected_shown

    @property
    def disconnected(self):
        return not self.import_enabled and self.warning_shown and self.disconnected_shown

    def __str__(self):
        return (f"import button {'enabled' if self.import_enabled else 'disabled'} "
                f"({self.import_dark} black caption pixels), warning picture "
                f"{'shown' if self.warning_shown else 'absent'} ({self.warning_yellow} yellow pixels), "
                f"disconnected label {'shown' if self.disconnected_shown else 'absent'} "
                f"({self.disconnected_ink} text pixels), status area {self.status_ink} text pixels")


class MainWindow:
    """The program's window, in its own (client) coordinates."""

    IMPORT_BUTTON = Rect(544, 240, 123, 48)
    EXIT_BUTTON = Rect(544, 40, 123, 48)
    SELECT_BUTTON = Rect(544, 136, 123, 48)
    SAVE_BUTTON = Rect(544, 400, 123, 48)
    WARNING_PICTURE = Rect(264, 240, 32, 32)
    DISCONNECTED_LABEL = Rect(202, 272, 159, 20)
    STATUS_LABEL = Rect(168, 232, 365, 92)
    ENGLISH_OPTION = Rect(232, 49, 73, 20)
    SPANISH_OPTION = Rect(88, 49, 113, 20)
    # Frame titles and the serial settings' labels.
    FILE_FRAME_TITLE = Rect(32, 112, 320, 16)
    IMPORT_FRAME_TITLE = Rect(32, 216, 320, 16)
    SERIAL_FRAME_TITLE = Rect(32, 368, 320, 16)
    PORT_LABEL = Rect(40, 408, 225, 25)
    BAUD_LABEL = Rect(40, 440, 225, 25)

    def __init__(self, box, wid):
        self.box = box
        self.x = box.x
        self.wid = wid
        self.origin = self.x.client_origin(wid)

    def title(self):
        return self.x.window_name(self.wid)

    def look(self):
        return Look(self.x.screenshot(), self.origin)

    def wait_look(self, what, wanted, deadline=LINK_DEADLINE):
        """Polls the window until wanted(look) holds; returns the seconds it took."""
        def check():
            look = self.look()
            return wanted(look), str(look)
        took, _ = poll(f"the window showing {what}", check, deadline)
        return took

    def click(self, rect):
        self.x.click(self.wid, rect.x + rect.w // 2, rect.y + rect.h // 2)

    def region(self, shot, rect):
        return shot.crop(rect.moved(*self.origin)).rgb


class Program:
    def __init__(self, box, proc):
        self.box = box
        self.proc = proc
        # Every title of a window of ours the screen has shown, in order.
        self.seen_titles = []

    def windows(self):
        windows = self.box.x.visible_windows(self.proc.pid)
        for _, name in windows:
            if not self.seen_titles or self.seen_titles[-1] != name:
                self.seen_titles.append(name)
        return windows

    def _ended(self, what):
        code = self.proc.p.poll()
        if code is not None:
            raise Failure(f"the program ended (exit code {code}) while waiting for {what}:\n{self.proc.log()}")

    def wait_window(self, matches, what, deadline=START_DEADLINE):
        """The first window on screen that matches(title)."""
        found = []

        def check():
            self._ended(what)
            found[:] = [w for w in self.windows() if matches(w[1])]
            return bool(found), f"windows {self.seen_titles or 'none'}"
        poll(what, check, deadline, interval=0.05)
        return found[0]

    def main_window(self):
        wid, _ = self.wait_window(lambda t: t in MAIN_TITLES, "the main window")
        return MainWindow(self.box, wid)

    def wait_exit(self, what, deadline=EXIT_DEADLINE):
        start = time.monotonic()
        code = self.proc.wait_exit(deadline)
        if code is None:
            raise Failure(f"{what}: the program still runs {deadline:.1f} s later; "
                          f"windows on screen: {[t for _, t in self.windows()]}")
        return code, time.monotonic() - start


def settings_value(text, key):
    m = re.search(rf"^{key}=(.*?)\r?$", text or "", re.M)
    return m.group(1) if m else None
