#!/usr/bin/env python3
"""The Windows program under Wine, end to end: the real pesades.exe in a
private X display, driven by the mouse and keyboard, with a simulated
indicator behind COM3 (a pseudo-terminal that the Wine prefix maps as COM3).

usage: e2e_wine.py WINE_RUN DIST_DIR PORTS_DIR SIMIND ARTIFACT_DIR [SCENARIO...]

DIST_DIR holds pesades-<version>-win64.zip and -setup.exe (tools/windows/package.sh).
Each scenario runs in a folder of its own with its own display; screenshots
and logs go to ARTIFACT_DIR/SCENARIO/."""

import fcntl
import glob
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zipfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from procs import Proc, poll, read_line  # noqa: E402
from runner import run, stop_on_signal  # noqa: E402
from sandbox import MAIN_TITLES, SPANISH_TITLE, ENGLISH_TITLE, MainWindow, Program, settings_value  # noqa: E402
from scenarios import expect, first_difference, language_text, records, records_file, wait_saved  # noqa: E402
from xsession import XSession  # noqa: E402

PORT = 3  # mapped by tools/windows/wine-prefix.sh
START_DEADLINE = 60.0  # a cold Wine start on a busy two-core machine


class WineBox:
    """A folder holding the unpacked program, a display, and Wine to run it."""

    def __init__(self, opts, artifacts, stack):
        self.opts = opts
        self.artifacts = artifacts
        self.stack = stack
        self.dir = tempfile.mkdtemp(prefix="pesades-wine-e2e-")
        with zipfile.ZipFile(opts.zip) as z:
            z.extractall(self.dir)
        self.program_dir = glob.glob(os.path.join(self.dir, "pesades-*-win64"))[0]
        self.runtime_dir = os.path.join(self.dir, ".runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.x = XSession(artifacts, self.runtime_dir, stack)
        self._shots = 0
        self._runs = 0

    def path(self, name):
        return os.path.join(self.program_dir, name)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def settings_bytes(self):
        try:
            with open(self.path("DB_ORVETA.ini"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def settings(self):
        raw = self.settings_bytes()
        return None if raw is None else raw.decode("latin-1")

    def write_settings(self, text):
        with open(self.path("DB_ORVETA.ini"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("latin-1"))

    def start_simulator(self, *options):
        link = os.path.join(self.opts.ports, f"COM{PORT}")
        if os.path.lexists(link):
            os.unlink(link)
        proc = self.stack.push(Proc("simind", [self.opts.simind, "--link", link, *map(str, options)],
                                    os.path.join(self.artifacts, "simind.log"), stdout=subprocess.PIPE))
        read_line(proc.p.stdout, 10)
        return proc

    def wine(self, name, argv, cwd=None, **popen):
        self._runs += 1
        env = dict(self.x.env, XDG_RUNTIME_DIR=self.runtime_dir)
        return self.stack.push(Proc(name, [self.opts.wine_run, *argv],
                                    os.path.join(self.artifacts, f"{name}-{self._runs}.log"),
                                    cwd=cwd or self.program_dir, env=env, **popen))

    def start_program(self, exe=None):
        exe = exe or self.path("pesades.exe")
        return Program(self, self.wine("pesades", [exe], cwd=os.path.dirname(exe)))

    def copy_program(self, suffix):
        """The same program unpacked a second time, beside the first; its folder."""
        other = self.program_dir + suffix
        shutil.copytree(self.program_dir, other, ignore=shutil.ignore_patterns("pesades.lock", "*.txt"))
        return other

    def snap(self, label):
        shot = self.x.screenshot()
        self._shots += 1
        shot.save_png(os.path.join(self.artifacts, f"{self._shots:02d}-{label}.png"))
        return shot


def main_window(program):
    wid, _ = program.wait_window(lambda t: t in MAIN_TITLES, "the main window", START_DEADLINE)
    return MainWindow(program.box, wid)


def wait_log(sim, text, deadline, after=0):
    poll(f"the simulated indicator logging {text!r}",
         lambda: (sim.log().count(text) > after, sim.log().strip().splitlines()[-1:]), deadline)


def wait_connected(sim, window):
    wait_log(sim, 'command "P"', 20, after=sim.log().count('command "P"') + 1)
    return window.wait_look("the indicator connected: import button enabled, no warning",
                            lambda look: look.connected, 10)


def import_click(box):
    """A click on Import saves the indicator's records byte for byte."""
    dump = records(300)
    sim = box.start_simulator("--records-file", records_file(box, dump))
    box.write_settings(f"[SERIAL]\nPort={PORT}\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    program = box.start_program()
    window = main_window(program)
    expect(window.title() == SPANISH_TITLE, f"the window reads {window.title()!r}")
    wait_connected(sim, window)
    box.snap("connected")

    window.click(MainWindow.IMPORT_BUTTON)
    wait_log(sim, 'command "PR"', 10)
    expected = b"".join(r + b"\r\n" for r in dump) + b"\r\n"
    content = wait_saved(box.path("Pesadas.txt"), expected, 30)
    expect(content == expected, f"Pesadas.txt differs: {first_difference(expected, content)}")
    window.wait_look("the result shown and the import button enabled again",
                     lambda look: look.status_ink > 200 and look.import_enabled, 10)
    box.x.park_pointer()
    shot = box.snap("imported")
    shot.crop(box.x.frame_rect(window.wid)).save_png(os.path.join(box.artifacts, "window-imported.png"))


def missing_port(box):
    """A saved port with nothing behind it: the error box, then the end."""
    box.start_simulator()
    box.write_settings("[SERIAL]\nPort=7\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    program = box.start_program()
    wid, title = program.wait_window(lambda t: True, "a window of the program", START_DEADLINE)
    error_title = language_text(box, "ERRORS", "Error1")
    expect(title == error_title, f"the error box should be titled {error_title!r}, the window reads {title!r}")
    box.snap("error-box")
    box.x.press(wid, "Return")
    code, _ = program.wait_exit("OK pressed in the error box", 15)
    expect(code == 1, f"after the error box the program ends with exit code {code}, not 1")
    expect(not [t for t in program.seen_titles if t in MAIN_TITLES],
           f"the main window showed at some point: {program.seen_titles}")


def language_switch(box):
    """English picked in the window is saved in DB_ORVETA.ini with CR LF line ends."""
    sim = box.start_simulator()
    box.write_settings(f"[SERIAL]\nPort={PORT}\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    program = box.start_program()
    window = main_window(program)
    wait_connected(sim, window)
    window.click(MainWindow.ENGLISH_OPTION)
    poll("the English title", lambda: (window.title() == ENGLISH_TITLE, window.title()), 10)
    poll("Language=ENG in DB_ORVETA.ini",
         lambda: (settings_value(box.settings(), "Language") == "ENG", repr(box.settings())), 10)
    raw = box.settings_bytes()
    expect(raw.count(b"\n") == raw.count(b"\r\n") and b"\r\n" in raw, f"not CR LF line ends: {raw!r}")
    box.snap("english")


def cli_run(box, argv, out_name):
    """pesades-cli.exe with its output to a file and its errors to the log:
    (exit code, standard output, standard error) as bytes."""
    out_path = os.path.join(box.artifacts, out_name)
    with open(out_path, "wb") as out:
        proc = box.wine("cli", [box.path("pesades-cli.exe"), *argv], stdout=out)
        code = proc.wait_exit(60)
    with open(out_path, "rb") as f:
        stdout = f.read()
    with open(proc.log_path, "rb") as f:
        stderr = f.read()
    return code, stdout, stderr


def cli_in_console(box, argv):
    """pesades-cli.exe started from a terminal, where Wine gives it a console:
    (exit code, what the terminal received, as text)."""
    master, slave = os.openpty()
    # Wide enough that no line wraps inside a file name.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
    env = dict(box.x.env, XDG_RUNTIME_DIR=box.runtime_dir, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    p = subprocess.Popen([box.opts.wine_run, box.path("pesades-cli.exe"), *argv], stdin=slave, stdout=slave,
                         stderr=slave, cwd=box.program_dir, env=env, start_new_session=True)
    os.close(slave)
    seen = b""
    try:
        end = time.monotonic() + 60
        while time.monotonic() < end:
            if select.select([master], [], [], 0.2)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's last user closed it
                    break
                if not chunk:
                    break
                seen += chunk
            elif p.poll() is not None:
                break
        code = p.wait(10)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        os.close(master)
    with open(os.path.join(box.artifacts, "console.txt"), "wb") as f:
        f.write(seen)
    return code, seen.decode("utf-8", "replace")


def crlf_only(data):
    return data.count(b"\n") == data.count(b"\r\n")


def command_line(box):
    """pesades-cli.exe: an unattended download, its result line and exit status;
    redirected, both streams are UTF-8 with CR LF line ends, and the help and
    the hints speak of pesades-cli."""
    dump = records(120)
    box.start_simulator("--records-file", records_file(box, dump))
    # Letters of the Windows code page, beyond it, and beyond the BMP's Latin.
    out = os.path.join(box.dir, "descarga Año €年.txt")
    code, stdout, stderr = cli_run(box, ["--import", "--port", f"COM{PORT}", "--baud", "9600", "--output",
                                         "Z:" + out], "import.out")
    expect(code == 0, f"pesades-cli.exe --import ended with {code}:\n{stdout!r}\n{stderr!r}")
    expect("120 records".encode() in stdout, f"the result line should count 120 records: {stdout!r}")
    expect("descarga Año €年.txt".encode() in stdout, f"the file name is not in UTF-8 in the result: {stdout!r}")
    expect(stdout.endswith(b"\r\n") and crlf_only(stdout), f"standard output not in CR LF lines: {stdout!r}")
    with open(out, "rb") as f:
        content = f.read()
    expected = b"".join(r + b"\r\n" for r in dump) + b"\r\n"
    expect(content == expected, f"the downloaded file differs: {first_difference(expected, content)}")

    # In a console the name shows as typed, whatever the console's code page.
    code, seen = cli_in_console(box, ["--import", "--port", f"COM{PORT}", "--baud", "9600", "--output",
                                      "Z:" + out])
    expect(code == 0, f"pesades-cli.exe --import in a console ended with {code}:\n{seen}")
    expect("descarga Año €年.txt" in seen, f"the console does not show the name as typed:\n{seen!r}")

    code, stdout, stderr = cli_run(box, ["--import", "--port", "COM250", "--output", "Z:" + out], "missing.out")
    expect(code == 2, f"a missing port should end with status 2, not {code}")
    expect(stderr.endswith(b"\r\n") and crlf_only(stderr), f"standard error not in CR LF lines: {stderr!r}")

    code, stdout, stderr = cli_run(box, ["--no-such-option"], "usage.out")
    expect(code == 1, f"a usage error should end with status 1, not {code}")
    expect(b"pesades-cli --help" in stderr, f"the usage error does not point to pesades-cli --help: {stderr!r}")
    expect(crlf_only(stderr), f"standard error not in CR LF lines: {stderr!r}")

    code, stdout, _ = cli_run(box, ["--help"], "help.out")
    expect(code == 0, f"--help ended with {code}")
    expect(b"ports/" not in stdout and b"ports\\" not in stdout, f"the help speaks of a ports folder: {stdout!r}")
    expect(b"UTF-8" in stdout and b"CR LF" in stdout, "the help does not say what redirected messages are made of")
    expect(crlf_only(stdout), "the help is not in CR LF lines")


def installer(box):
    """Installed silently for the user, started, uninstalled; the settings stay."""
    prefix_c = os.path.join(os.environ.get("PESADES_WINEPREFIX", ""), "drive_c")
    setup = box.opts.setup
    code = box.wine("setup", [setup, "/S"]).wait_exit(120)
    expect(code == 0, f"the silent install ended with {code}")
    found = glob.glob(os.path.join(prefix_c, "users", "*", "AppData", "Local", "Programs", "Pesades"))
    expect(found, f"nothing installed under {prefix_c}/users/*/AppData/Local/Programs/Pesades")
    installed = found[0]
    for name in ("pesades.exe", "pesades-cli.exe", "Qt6Core.dll", "platforms/qwindows.dll", "LANGUAGE_ESP.dat",
                 "uninstall.exe", "README.txt", "LICENSE.txt", "licenses/NOTICES.txt", "licenses/LGPL-3.0.txt",
                 "licenses/GPL-3.0.txt", "licenses/GCC-runtime-copyright.txt", "licenses/mingw-w64-copyright.txt",
                 "licenses/qtserialport-wine-receive.patch"):
        expect(os.path.exists(os.path.join(installed, name)), f"the installer left out {name}")
    menu = glob.glob(os.path.join(prefix_c, "users", "*", "AppData", "Roaming", "Microsoft", "Windows",
                                  "Start Menu", "Programs", "Pesades.lnk"))
    expect(menu, "no Start-menu entry")
    # The entry starts in the user's Documents, where Pesadas.txt then goes.
    user = menu[0].split(os.sep + "users" + os.sep, 1)[1].split(os.sep, 1)[0]
    folder = link_working_folder(menu[0])
    expect(folder.lower() == f"c:\\users\\{user}\\documents".lower(),
           f"the Start-menu entry starts in {folder!r}, not in the user's Documents")
    key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pesades"
    query = box.wine("reg", ["reg", "query", key])
    expect(query.wait_exit(60) == 0, f"no uninstall entry {key}")
    entry = query.log()
    expect("The Pesades developers" in entry, f"the uninstall entry names no publisher:\n{entry}")
    size = re.search(r"EstimatedSize\s+REG_DWORD\s+0x([0-9a-f]+)", entry, re.I)
    expect(size and int(size.group(1), 16) > 1000, f"the uninstall entry gives no size in kilobytes:\n{entry}")

    sim = box.start_simulator()
    with open(os.path.join(installed, "DB_ORVETA.ini"), "wb") as f:
        f.write(f"[SERIAL]\r\nPort={PORT}\r\nBaud=9600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n".encode())
    program = box.start_program(os.path.join(installed, "pesades.exe"))
    window = main_window(program)
    wait_connected(sim, window)
    box.snap("installed-running")
    box.x.click_screen(*box.x.close_box(window.wid))
    code, _ = program.wait_exit("the close box clicked", 15)
    expect(code == 0, f"the installed program ended with {code}")

    code = box.wine("uninstall", [os.path.join(installed, "uninstall.exe"), "/S"]).wait_exit(60)
    expect(code == 0, f"the silent uninstall ended with {code}")
    # The uninstaller copies itself away and runs from there, so it is still
    # at work after the first one ends: wait until the folder settles.
    poll("the folder holding only the settings after uninstalling",
         lambda: (sorted(os.listdir(installed)) == ["DB_ORVETA.ini"], sorted(os.listdir(installed))), 30)
    shutil.rmtree(installed)


def link_working_folder(path):
    """The working folder a Windows shortcut (.lnk) starts its program in."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x02:  # HasLinkInfo
        at += struct.unpack_from("<I", data, at)[0]
    unicode = flags & 0x80
    # The strings that may come first: name, relative path; then the folder.
    for flag in (0x04, 0x08, 0x10):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        size = count * (2 if unicode else 1)
        text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "cp1252")
        at += 2 + size
        if flag == 0x10:
            return text.rstrip("\0")
    return ""


def viewable(box, wid):
    return "IsViewable" in box.x.run(["xwininfo", "-id", str(wid)])


def second_start_partial(box):
    """A second start brings the minimised window back and ends with 0; a cable
    pulled during the import leaves a notice that waits for the user."""
    sim = box.start_simulator("--baud", 9600, "--records", 300, "--vanish-after", 3000)
    box.write_settings(f"[SERIAL]\nPort={PORT}\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    program = box.start_program()
    window = main_window(program)
    wait_connected(sim, window)

    box.x.xdotool("windowminimize", "--sync", window.wid)
    second = box.start_program()
    code, _ = second.wait_exit("the second start", START_DEADLINE)
    expect(code == 0, f"the second start ended with {code}, not 0")
    poll("the first window back on screen", lambda: (viewable(box, window.wid), "not viewable"), 10)
    expect(program.proc.running(), "the first copy ended")

    window.click(MainWindow.IMPORT_BUTTON)
    wait_log(sim, 'command "PR"', 10)
    notice_title = language_text(box, "ERRORS", "Error1")
    wid, _ = program.wait_window(lambda t: t == notice_title, "the partial-import notice", 30)
    time.sleep(2.5)
    expect(any(w == wid for w, _ in program.windows()), "the partial-import notice went away by itself")
    box.x.park_pointer()
    shot = box.snap("partial-import")
    shot.crop(box.x.frame_rect(wid)).save_png(os.path.join(box.artifacts, "partial-import.png"))
    with open(box.path("Pesadas.txt"), "rb") as f:
        saved = f.read()
    expect(len(saved) == 3000 + 2, f"Pesadas.txt should hold the 3000 bytes sent before the loss and CR LF, "
                                   f"it has {len(saved)} bytes")
    box.x.press(wid, "Return")
    poll("the notice acknowledged", lambda: (all(w != wid for w, _ in program.windows()), program.seen_titles), 10)


def lock_lines(folder):
    """What pesades.lock in the folder says (process id, program, computer), once written."""
    def read():
        try:
            with open(os.path.join(folder, "pesades.lock"), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            data = b""
        return data.count(b"\n") >= 3, data
    _, data = poll(f"{folder}/pesades.lock written", read, START_DEADLINE)
    return data


def kill_hard(program):
    """As the task manager's End task, or a crash: no chance to clean up."""
    program.proc.p.send_signal(signal.SIGKILL)
    program.proc.p.wait(10)


def killed_copy(box):
    """A window killed hard blocks no later start, not even when the process id
    its lock file names now belongs to another running pesades.exe."""
    box.start_simulator()
    box.write_settings(f"[SERIAL]\nPort={PORT}\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    first = box.start_program()
    main_window(first)
    kill_hard(first)
    again = box.start_program()
    main_window(again)

    # Another copy of the program, unpacked elsewhere, runs; Windows may give
    # a killed copy's process id to it: the left lock file names it.
    other_dir = box.copy_program("-other")
    other = box.start_program(os.path.join(other_dir, "pesades.exe"))
    other_lines = lock_lines(other_dir)
    kill_hard(again)
    with open(box.path("pesades.lock"), "wb") as f:
        f.write(other_lines)
    third = box.start_program()
    window = main_window(third)
    box.snap("started-after-kill")
    expect(other.proc.running(), "the other folder's copy ended")
    box.x.click_screen(*box.x.close_box(window.wid))
    code, _ = third.wait_exit("the close box clicked", 15)
    expect(code == 0, f"the program ended with {code}")


def quick_starts(box):
    """Two starts less than half a second apart: one window, in front, and the
    other start ends without waiting unseen."""
    box.start_simulator()
    box.write_settings(f"[SERIAL]\nPort={PORT}\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    starts = [box.start_program()]
    time.sleep(0.3)
    starts.append(box.start_program())

    def one_ended():
        ended = [p for p in starts if not p.proc.running()]
        for p in starts:
            p.windows()
        return bool(ended), [(p.proc.p.poll(), p.seen_titles) for p in starts]
    poll("one of the two starts ending", one_ended, START_DEADLINE)
    ended = [p for p in starts if not p.proc.running()]
    running = [p for p in starts if p.proc.running()]
    expect(len(ended) == 1 and len(running) == 1, f"{len(ended)} of the two starts ended")
    code = ended[0].proc.p.poll()
    expect(code == 0, f"the start that handed over ended with {code}")
    expect(not ended[0].seen_titles, f"the start that handed over showed {ended[0].seen_titles}")
    window = main_window(running[0])
    poll("the window in front (the active window)",
         lambda: (box.x.xdotool("getactivewindow", check=False).strip() == str(window.wid),
                  box.x.xdotool("getactivewindow", check=False).strip()), 10)
    box.snap("one-window")


def listening(port):
    """Whether something listens on 127.0.0.1:port: it can no longer be taken."""
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return True
    return False


def start_device_server(box, device):
    """ser2net (a real RFC 2217 server) on loopback in front of `device`; its port."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    config = os.path.join(box.runtime_dir, "ser2net.yaml")
    with open(config, "w") as f:
        f.write(f"connection: &rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1,{port}\n"
                f"  connector: serialdev,{device},19200n81,local\n")
    server = shutil.which("ser2net", path="/usr/sbin:/usr/bin")
    expect(server is not None, "ser2net is not installed: run tools/setup-deps.sh")
    box.stack.push(Proc("ser2net", [server, "-n", "-u", "-c", config], os.path.join(box.artifacts, "ser2net.log")))
    poll("ser2net listening", lambda: (listening(port), None), 10)
    return port


def network_port(box):
    """Both programs reach an indicator behind a device server over RFC 2217:
    the command line by its address, the window by a [PORTS] entry; each
    download byte for byte."""
    dump = records(150)
    link = os.path.join(box.runtime_dir, "indicator")
    sim = box.stack.push(Proc("simind", [box.opts.simind, "--link", link, "--records-file", records_file(box, dump)],
                              os.path.join(box.artifacts, "simind.log"), stdout=subprocess.PIPE))
    read_line(sim.p.stdout, 10)
    port = start_device_server(box, link)
    address = f"rfc2217://127.0.0.1:{port}"
    expected = b"".join(r + b"\r\n" for r in dump) + b"\r\n"

    out = os.path.join(box.dir, "network.txt")
    code, stdout, stderr = cli_run(box, ["--import", "--port", address, "--baud", "9600", "--output", "Z:" + out],
                                   "network.out")
    expect(code == 0, f"pesades-cli.exe --import over {address} ended with {code}:\n{stdout!r}\n{stderr!r}")
    with open(out, "rb") as f:
        content = f.read()
    expect(content == expected, f"the file downloaded over the network differs: {first_difference(expected, content)}")

    box.write_settings(f"[SERIAL]\nPort=21\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n[PORTS]\nCOM21={address}\n")
    program = box.start_program()
    window = main_window(program)
    wait_connected(sim, window)
    window.click(MainWindow.IMPORT_BUTTON)
    content = wait_saved(box.path("Pesadas.txt"), expected, 30)
    expect(content == expected, f"Pesadas.txt over the network differs: {first_difference(expected, content)}")
    box.snap("imported-over-the-network")


SCENARIOS = {"import_click": import_click, "missing_port": missing_port,
             "language_switch": language_switch, "command_line": command_line, "installer": installer,
             "second_start_partial": second_start_partial, "killed_copy": killed_copy,
             "quick_starts": quick_starts, "network_port": network_port}


class Options:
    def __init__(self, argv):
        self.wine_run, dist, self.ports, self.simind, self.artifacts = map(os.path.abspath, argv[1:6])
        self.names = argv[6:] or list(SCENARIOS)
        self.zip = glob.glob(os.path.join(dist, "pesades-*-win64.zip"))[0]
        self.setup = glob.glob(os.path.join(dist, "pesades-*-win64-setup.exe"))[0]


def main(argv):
    signal.signal(signal.SIGTERM, stop_on_signal)
    if len(argv) < 6:
        print(__doc__)
        return 2
    opts = Options(argv)
    results = [run(n, SCENARIOS, lambda artifacts, stack: WineBox(opts, artifacts, stack), opts.artifacts,
                   label=f"wine_{n}") for n in opts.names]
    passed = sum(results)
    print(f"wine-e2e: {passed} passed, {len(results) - passed} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
