#!/usr/bin/env python3
"""The Windows zip as a Windows user and a lawyer meet it: the licence and the
notices of everything it redistributes, README.txt in Windows line ends and
both languages, and in both executables the manifest and a version resource
that names the file. (The installer's copy of the same folder is checked
once installed, in e2e_wine.py.)

usage: check_package.py DIST_DIR"""

import glob
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

RT_VERSION = 16
RT_MANIFEST = 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# file in the folder: a text it must hold
NOTICES = {
    "LICENSE.txt": "MIT License",
    "licenses/NOTICES.txt": "LGPL-3.0.txt",
    "licenses/LGPL-3.0.txt": "GNU LESSER GENERAL PUBLIC LICENSE",
    "licenses/GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE",
    "licenses/Qt-copyright.txt": "Qt",
    "licenses/GCC-runtime-copyright.txt": "GCC RUNTIME LIBRARY EXCEPTION",
    "licenses/mingw-w64-copyright.txt": "winpthreads",
    "licenses/qtserialport-wine-receive.patch": "qserialport",
}


def resources(pe):
    """{(type, id): bytes} of a PE32+ file's resources, first language of each."""
    at = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[at:at + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", pe, at + 6)
    optional = at + 24
    if struct.unpack_from("<H", pe, optional)[0] != 0x20B:
        raise ValueError("not PE32+")
    rsrc_rva, _ = struct.unpack_from("<II", pe, optional + 112 + 2 * 8)
    table = optional + optional_size
    spans = [struct.unpack_from("<8xIIII", pe, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, va, raw_size, raw in spans:
            if va <= rva < va + max(size, raw_size):
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} in no section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<12xHH", pe, base + directory)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", pe, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, types in entries(0):
        for name, names in entries(types & 0x7FFFFFFF):
            _, leaf = next(entries(names & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", pe, base + leaf)
            found[(kind, name)] = pe[offset(rva):offset(rva) + size]
    return found


def version_strings(blob):
    """The StringFileInfo values of a version resource (UTF-16, WORD-aligned)."""
    text = blob.decode("utf-16-le", "replace")
    values = {}
    for key in ("OriginalFilename", "InternalName", "FileDescription"):
        at = text.find(key + "\0")
        values[key] = text[at + len(key):].lstrip("\0").split("\0", 1)[0] if at >= 0 else None
    return values


def check_executable(name, pe, problems):
    res = resources(pe)
    manifest = res.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append(f"{name}: no manifest resource (type 24, id 1)")
    else:
        try:
            root = ET.fromstring(manifest)
        except ET.ParseError as e:
            problems.append(f"{name}: the manifest is no well-formed XML: {e}")
            root = None
        if root is not None:
            def texts(tag):
                return [e.text.strip() for e in root.iter() if e.tag.endswith("}" + tag) and e.text]
            if texts("longPathAware") != ["true"]:
                problems.append(f"{name}: the manifest sets no longPathAware true: {texts('longPathAware')}")
            if not any(t.startswith("PerMonitorV2") for t in texts("dpiAwareness")):
                problems.append(f"{name}: the manifest sets no PerMonitorV2 dpiAwareness")
            ids = {e.get("Id", "").lower() for e in root.iter() if e.tag.endswith("}supportedOS")}
            missing = [v for k, v in SUPPORTED_OS.items() if k not in ids]
            if missing:
                problems.append(f"{name}: the manifest does not declare {', '.join(missing)}")
    version = res.get((RT_VERSION, 1))
    if version is None:
        problems.append(f"{name}: no version resource")
        return
    values = version_strings(version)
    if values["OriginalFilename"] != name:
        problems.append(f"{name}: OriginalFilename is {values['OriginalFilename']!r}")
    if values["InternalName"] != name.removesuffix(".exe"):
        problems.append(f"{name}: InternalName is {values['InternalName']!r}")
    if not values["FileDescription"]:
        problems.append(f"{name}: no FileDescription")
    elif ("command line" in values["FileDescription"]) != (name == "pesades-cli.exe"):
        problems.append(f"{name}: FileDescription {values['FileDescription']!r} describes the other program")


def check_zip(path):
    problems = []
    with zipfile.ZipFile(path) as z:
        top = z.namelist()[0].split("/", 1)[0]
        files = {n[len(top) + 1:]: n for n in z.namelist() if not n.endswith("/")}

        def read(name):
            return z.read(files[name])

        for name, needle in NOTICES.items():
            if name not in files:
                problems.append(f"{name} is missing")
            elif needle.encode() not in read(name):
                problems.append(f"{name} does not hold {needle!r}")
        if "licenses/NOTICES.txt" in files:
            notices = read("licenses/NOTICES.txt").decode("utf-8")
            for dll in sorted(n for n in files if n.lower().endswith(".dll")):
                if dll.rsplit("/", 1)[-1] not in notices:
                    problems.append(f"{dll} is redistributed without a notice in licenses/NOTICES.txt")

        readme = read("README.txt") if "README.txt" in files else b""
        if not readme:
            problems.append("README.txt is missing")
        elif readme.count(b"\n") != readme.count(b"\r\n"):
            lone = readme.count(b"\n") - readme.count(b"\r\n")
            problems.append(f"README.txt has {lone} lines ending in LF alone")
        text = readme.decode("utf-8-sig", "replace")
        for needle in ("pesades-cli.exe", "ESPAÑOL", "ENGLISH", "LICENSE.txt", "licenses\\NOTICES.txt"):
            if needle not in text:
                problems.append(f"README.txt does not mention {needle}")

        # Batch files and the stations example are read by cmd.exe: CR LF throughout.
        for name in ("register-stations.cmd", "stations-example.txt"):
            if name not in files:
                problems.append(f"{name} is missing")
            elif read(name).count(b"\n") != read(name).count(b"\r\n"):
                problems.append(f"{name} has lines ending in LF alone")

        for exe in ("pesades.exe", "pesades-cli.exe"):
            if exe in files:
                check_executable(exe, read(exe), problems)
            else:
                problems.append(f"{exe} is missing")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    zips = glob.glob(os.path.join(argv[1], "pesades-*-win64.zip"))
    if not zips:
        print(f"package: no pesades-*-win64.zip in {argv[1]}")
        return 1
    problems = check_zip(zips[0])
    for p in problems:
        print(f"package: {p}")
    print(f"package: {os.path.basename(zips[0])} {'OK' if not problems else 'FAILED'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
