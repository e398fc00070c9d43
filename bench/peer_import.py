#!/usr/bin/python3
"""The peer of the benchmark: the same download as a plain pyserial script.

Sends the dump request, reads until 0.2 s pass without a byte, writes the
reply followed by CR LF, and prints the time and the CPU from the request to
the file. Run it with Debian's /usr/bin/python3, which sees
python3-serial.
"""
import argparse
import time

import serial


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", required=True, help="device path")
    parser.add_argument("--baud", type=int, required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    reply = bytearray()
    with serial.Serial(args.port, args.baud, timeout=0.2) as port:
        start = time.monotonic()
        cpu_start = time.process_time()
        port.write(b"PR\r")
        while True:
            chunk = port.read(port.in_waiting or 1)
            if not chunk:
                break
            reply += chunk
    with open(args.out, "wb") as out:
        out.write(reply + b"\r\n")
    print(f"bytes={len(reply)}")
    print(f"request_to_file_s={time.monotonic() - start:.4f}")
    print(f"cpu_import_s={time.process_time() - cpu_start:.4f}")


if __name__ == "__main__":
    main()
