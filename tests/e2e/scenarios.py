"""What a user does with the program, and what they must see."""

import os
import time

from procs import Failure, poll
from sandbox import (ENGLISH_TITLE, MAIN_TITLES, SPANISH_TITLE, MainWindow,
                     settings_value)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def wait_setting(box, key, value):
    poll(f"{key}={value} in DB_ORVETA.ini",
         lambda: (settings_value(box.settings(), key) == value, repr(box.settings())), 5)


def wait_connected(sim, window, what="the indicator connected"):
    """The look after a probe was answered, not the look the window starts with:
    the second probe from now, since one may be under way."""
    sim.wait_for('command "P"', 15, after=sim.count('command "P"') + 1,
                 what="probes reaching the indicator on COM1 (is its port the one selected?)")
    return window.wait_look(what + ": import button enabled, no warning", lambda look: look.connected)


def start_connected(box, *simulator_options):
    """The simulated indicator and the program, once the window shows it connected."""
    sim = box.start_simulator(*simulator_options)
    program = box.start_program()
    window = program.main_window()
    wait_connected(sim, window)
    return sim, program, window


def records(count):
    """Weighing records as an indicator stores them, with a few bytes beyond ASCII."""
    trucks = ["CAMIÓN 4821-BKZ", "TRACTOR Nº 7", "REMOLQUE AÑO 2019", "FURGÓN 9932-HHT"]
    out = []
    for i in range(count):
        gross = 12000 + (i * 7919) % 25000
        tare = 2000 + (i * 104729) % 9000
        out.append(f"{i + 1:06d};2026-01-{5 + i // 40:02d};{6 + (i % 40) // 4:02d}:{(i * 13) % 60:02d}:00;"
                   f"{trucks[i % len(trucks)]};BRUTO {gross:7d} kg;TARA {tare:7d} kg;NETO {gross - tare:7d} kg"
                   .encode("cp1252"))
    return out


def records_file(box, dump):
    """Writes dump, one record a line, for the simulated indicator's --records-file; returns its path."""
    path = os.path.join(box.runtime_dir, "records.txt")
    with open(path, "wb") as f:
        f.write(b"\n".join(dump) + b"\n")
    return path


def wait_saved(destination, expected, deadline):
    """Waits until the file beside the program is as long as expected; returns what it holds."""
    def saved():
        size = os.path.getsize(destination) if os.path.exists(destination) else None
        return size == len(expected), f"{destination}: {size} bytes of {len(expected)}"
    poll(f"the records saved in {os.path.basename(destination)} beside the program", saved, deadline)
    with open(destination, "rb") as f:
        return f.read()


def first_difference(a, b):
    n = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return f"first difference at byte {n}: expected {a[n:n + 24]!r}, file has {b[n:n + 24]!r}"


def first_start_import(box):
    dump = records(300)
    sim = box.start_simulator("--records-file", records_file(box, dump))
    expect(box.settings() is None, "the folder should start without a settings file")

    program = box.start_program()
    window = program.main_window()
    expect(window.title() == SPANISH_TITLE,
           f"a first start shows the Spanish title {SPANISH_TITLE!r}, the window reads {window.title()!r}")
    wait_setting(box, "Language", "ESP")

    wait_connected(sim, window)
    before = window.look()
    expect(before.status_ink == 0, f"before any import the status area should be blank: {before}")
    box.snap("connected")

    window.click(MainWindow.IMPORT_BUTTON)
    sim.wait_for('command "PR"', 10)
    expected = b"".join(r + b"\r\n" for r in dump) + b"\r\n"
    content = wait_saved(box.path("Pesadas.txt"), expected, 20)
    expect(content == expected, f"Pesadas.txt is not the indicator's reply plus CR LF: "
                                f"{first_difference(expected, content)}")

    # The next answered probe gives the button back.
    window.wait_look("the status label showing the result, the import button enabled again",
                     lambda look: look.status_ink > 200 and look.import_enabled)
    shot = box.snap("imported")
    frame = box.x.frame_rect(window.wid)
    shot.crop(frame).save_png(os.path.join(box.artifacts, "window-imported.png"))


def link_silence(box):
    period = 8
    sim = box.start_simulator("--toggle-silent", period)
    window = box.start_program().main_window()
    wait_connected(sim, window)
    expect(sim.count("now silent") == 0,
           f"the window took over {period} s to show the connection; the test cannot tell silence apart")
    box.snap("answering")

    sim.wait_for("now silent", period + 5)
    took = window.wait_look("the indicator falling silent: warning picture, disconnected label, "
                            "import button disabled", lambda look: look.disconnected)
    print(f"  disconnected shown {took:.2f} s after the indicator fell silent")
    expect(sim.count("now answering") == 0, "the warning came only after the indicator answered again")
    box.snap("silent")

    sim.wait_for("now answering", period + 5)
    took = window.wait_look("the indicator answering again: warning and label gone, import button enabled",
                            lambda look: look.connected)
    print(f"  connected shown {took:.2f} s after the indicator answered again")
    box.snap("answering-again")


# Captions that come from the language file, with the name the user knows them by.
CAPTIONS = {
    "import button": MainWindow.IMPORT_BUTTON.inset(4),
    "exit button": MainWindow.EXIT_BUTTON.inset(4),
    "browse button": MainWindow.SELECT_BUTTON.inset(4),
    "save button": MainWindow.SAVE_BUTTON.inset(4),
    "destination frame title": MainWindow.FILE_FRAME_TITLE,
    "import frame title": MainWindow.IMPORT_FRAME_TITLE,
    "serial frame title": MainWindow.SERIAL_FRAME_TITLE,
    "port label": MainWindow.PORT_LABEL,
    "baud label": MainWindow.BAUD_LABEL,
}


def language(box):
    sim, program, window = start_connected(box)
    box.x.park_pointer()
    spanish = box.snap("spanish")

    window.click(MainWindow.ENGLISH_OPTION)
    poll("the English title", lambda: (window.title() == ENGLISH_TITLE, repr(window.title())), 5)
    wait_setting(box, "Language", "ENG")
    window.wait_look("the indicator still connected", lambda look: look.connected)
    box.x.park_pointer()
    english = box.snap("english")
    unchanged = [name for name, r in CAPTIONS.items() if window.region(spanish, r) == window.region(english, r)]
    expect(not unchanged, f"after the click on English these captions still look as in Spanish: {unchanged}")

    window.click(MainWindow.EXIT_BUTTON)
    code, _ = program.wait_exit("the exit button clicked")
    expect(code == 0, f"the exit button ends the program with exit code {code}, not 0")

    again = box.start_program()
    window = again.main_window()
    expect(again.seen_titles[0] == ENGLISH_TITLE,
           f"after a restart the window should open in English, it showed {again.seen_titles}")
    wait_connected(sim, window, "the indicator connected after the restart")
    box.x.park_pointer()
    restarted = box.snap("english-restart")
    differing = [name for name, r in CAPTIONS.items()
                 if window.region(restarted, r) != window.region(english, r)]
    expect(not differing, f"after the restart these captions differ from the English ones: {differing}")


def language_text(box, section, key, file="LANGUAGE_ESP.dat"):
    with open(box.path(file), "rb") as f:
        text = f.read().decode("cp1252").replace("\r\n", "\n")
    part = text.split(f"[{section}]", 1)[1].split("\n[", 1)[0]
    return settings_value(part, key)


def missing_port(box):
    # An adapter mapped as COM9 that is unplugged: the link is there, its device is not.
    os.symlink("/dev/serial/by-id/usb-e2e-unplugged-adapter-if00-port0", box.path("ports/COM9"))
    box.start_simulator()
    box.write_settings("[SERIAL]\nPort=9\nBaud=9600\n[LANGUAGE]\nLanguage=ESP\n")
    program = box.start_program()
    wid, title = program.wait_window(lambda title: True, "a window of the program")
    expect(title not in MAIN_TITLES, f"the main window {title!r} showed although the saved port is missing")
    error_title = language_text(box, "ERRORS", "Error1")
    expect(title == error_title, f"the error box should be titled {error_title!r}, the window reads {title!r}")
    box.snap("error-box")

    box.x.press(wid, "Return")
    code, _ = program.wait_exit("OK pressed in the error box")
    expect(code == 1, f"after the error box the program ends with exit code {code}, not 1")
    shown = [t for t in program.seen_titles if t in MAIN_TITLES]
    expect(not shown, f"the main window showed at some point: {program.seen_titles}")
    box.snap("after-error-box")


def lock_files(device):
    name = "LCK.." + device[len("/dev/"):].replace("/", "_")
    places = ["/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"]
    return sorted({os.path.realpath(os.path.join(p, name)) for p in places if os.path.exists(os.path.join(p, name))})


def close_during_import(box):
    # A dump of several minutes at 9600 baud, after a pause: the import is
    # still waiting for it when the close box is clicked.
    sim, program, window = start_connected(box, "--delay", 400, "--baud", 9600, "--records", 3000)
    window.click(MainWindow.IMPORT_BUTTON)
    sim.wait_for('command "PR"', 10)
    window.wait_look("the import under way: bytes counted, import button disabled",
                     lambda look: look.status_ink > 50 and not look.import_enabled, 10)
    held = lock_files(sim.device)
    box.snap("importing")

    box.x.click_screen(*box.x.close_box(window.wid))
    code, took = program.wait_exit("the close box clicked during the import")
    print(f"  program gone {took:.2f} s after the click on the close box")
    expect(code == 0, f"the close box ends the program with exit code {code}, not 0")
    if held:
        left = lock_files(sim.device)
        expect(not left, f"the port's lock stays behind after the program ended: {left}")
    else:
        print(f"  note: no lock file seen for {sim.device} during the import")
    expect(sim.proc.running() and os.path.islink(sim.link), "the simulated indicator went away with the program")
    box.snap("closed")

    window = box.start_program().main_window()
    wait_connected(sim, window, "the indicator connected on a second start")
    box.snap("second-start")


def snap_window(box, wid, label):
    """Keeps the window with its frame as an artifact of its own."""
    shot = box.snap(label)
    shot.crop(box.x.frame_rect(wid)).save_png(os.path.join(box.artifacts, f"{label}.png"))


def dialog_and_partial_import(box):
    """The Spanish file dialog, kept as a picture, and the partial-import notice."""
    # 300 records at 9600 baud, the cable pulled after 3000 bytes: the user
    # who looks away must still learn that the file is partial.
    sim, program, window = start_connected(box, "--baud", 9600, "--records", 300, "--vanish-after", 3000)

    window.click(MainWindow.SELECT_BUTTON)
    dialog_title = language_text(box, "TEXT", "text9")
    wid, _ = program.wait_window(lambda t: t == dialog_title, f"the file dialog titled {dialog_title!r}", 10)
    box.x.park_pointer()
    snap_window(box, wid, "file-dialog")
    box.x.press(wid, "Escape")
    poll("the file dialog closed", lambda: (all(t != dialog_title for _, t in program.windows()),
                                            program.seen_titles), 5)

    window.click(MainWindow.IMPORT_BUTTON)
    sim.wait_for('command "PR"', 10)
    notice_title = language_text(box, "ERRORS", "Error1")
    wid, _ = program.wait_window(lambda t: t == notice_title, "the partial-import notice", 20)
    # Two probe periods later it is still there, waiting for the user.
    time.sleep(2.5)
    expect(any(w == wid for w, _ in program.windows()), "the partial-import notice went away by itself")
    box.snap("partial-import")
    with open(box.path("Pesadas.txt"), "rb") as f:
        saved = f.read()
    expect(len(saved) == 3000 + 2, f"Pesadas.txt should hold the 3000 bytes sent before the loss and CR LF, "
                                   f"it has {len(saved)} bytes")

    box.x.press(wid, "Return")
    window.wait_look("the indicator gone: disconnected", lambda look: look.disconnected)


def second_start(box):
    """A second start in the same folder brings the minimised window back and
    ends with 0; the first copy runs on."""
    sim, program, window = start_connected(box)
    box.x.xdotool("windowminimize", "--sync", window.wid)
    second = box.start_program()
    code, _ = second.wait_exit("the second start", 20)
    expect(code == 0, f"the second start ended with {code}, not 0")
    poll("the first window back on screen",
         lambda: ("IsViewable" in box.x.run(["xwininfo", "-id", str(window.wid)]), "not viewable"), 10)
    expect(program.proc.running(), "the first copy ended")
    wait_connected(sim, window, "the first copy still probing")


SCENARIOS = {
    "first_start_import": first_start_import,
    "link_silence": link_silence,
    "language": language,
    "missing_port": missing_port,
    "close_during_import": close_during_import,
    "dialog_and_partial_import": dialog_and_partial_import,
    "second_start": second_start,
}
