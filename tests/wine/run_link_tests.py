#!/usr/bin/env python3
"""Runs tst_wine_link.exe under Wine against simulated indicators.

Usage: run_link_tests.py WINE_RUN PORTS_DIR SIMIND TEST_EXE [test arguments]

WINE_RUN runs a Windows test program in the prepared Wine prefix, whose registry
maps COMn to PORTS_DIR/COMn (tools/windows/wine-prefix.sh). Each indicator
here makes its pseudo-terminal appear there; tst_wine_link.cpp lists the part
each port plays.
"""
import os
import subprocess
import sys
import tempfile

RECORD = "{:06d};2026-12-{:02d};TICKET {:06d};PESO {:7d} kg;OPERARIO Nuñez;ÁREA {}"


def records(count):
    # Windows-1252 bytes above 127 travel too.
    return [RECORD.format(i + 1, 1 + i % 28, i + 1, (i * 7919) % 9999999, i % 10).encode("cp1252")
            for i in range(count)]


def dump(recs):
    return b"".join(r + b"\r\n" for r in recs)


# port: (records, extra simulator options); the other ports have nothing behind them.
SCENARIOS = {
    3: (records(40), []),
    4: (records(5), ["--silent"]),
    5: (records(50), ["--vanish-after", "1000"]),
    8: (records(11000), []),
    9: (records(200), ["--delay", "300", "--pause", "3000:100", "--pause", "9000:120"]),
}


def main():
    wine_run, ports_dir, simind, test_exe = sys.argv[1:5]
    test_args = sys.argv[5:]
    os.makedirs(ports_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="pesades-wine-link-") as data:
        sims = []
        try:
            for port in range(1, 17):
                link = os.path.join(ports_dir, f"COM{port}")
                if os.path.lexists(link):
                    os.unlink(link)
            for port, (recs, options) in SCENARIOS.items():
                link = os.path.join(ports_dir, f"COM{port}")
                records_file = os.path.join(data, f"records{port}.txt")
                with open(records_file, "wb") as f:
                    f.write(b"\n".join(recs) + b"\n")
                with open(os.path.join(data, f"dump{port}.bin"), "wb") as f:
                    f.write(dump(recs))
                sim = subprocess.Popen([simind, "--link", link, "--records-file", records_file, *options],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                sims.append(sim)
                if not sim.stdout.readline().startswith("/dev/"):
                    sys.exit(f"simulated indicator on COM{port} did not start")
            env = dict(os.environ, PESADES_WINE_DATA="Z:" + data)
            return subprocess.call([wine_run, test_exe, *test_args], env=env)
        finally:
            for sim in sims:
                sim.terminate()
            for sim in sims:
                sim.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
