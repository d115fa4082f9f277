#!/usr/bin/env python3
"""Quitting the real program during an update: the script runs on to its end.

Runs the built program in a folder of its own, on Qt's VNC platform, and works it as a user
does, by keys sent over the VNC protocol: Fichier > Mise-a-jour starts an update whose script
waits; Esc closes the console, Fichier > Quitter ends the program. The script is then let go on:
it writes to its output (whose reader has gone with the program) and then records its end, which
must come. A script killed by the program's end, or by its first write to the pipe that has no
reader any more, records nothing.

Usage: quit_during_update_test.py path/to/kalvores path/to/kalvores.txt
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

HANG = 300  # seconds: a limit against a hang, never a measure

SCRIPT = """\
echo started > running.txt
while [ ! -e go ]; do sleep 0.05; done
echo "written after the quit"
sleep 0.2
echo "written after the quit, again"
echo finished > end.txt
"""

ALT, ESC = 0xFFE9, 0xFF1B


def wait_for(condition, what):
    deadline = time.monotonic() + HANG
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"FAILED: {what}")
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Vnc:
    """The few messages of the RFB protocol (version 3.3, no security) that send keys."""

    def __init__(self, port, program):
        deadline = time.monotonic() + HANG
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                if time.monotonic() > deadline or program.poll() is not None:
                    sys.exit("FAILED: the program's VNC server did not answer")
                time.sleep(0.1)
        self.sock.settimeout(HANG)
        self.recv(12)
        self.sock.sendall(b"RFB 003.003\n")
        if struct.unpack(">I", self.recv(4))[0] != 1:
            sys.exit("FAILED: the VNC server asks for a security type other than none")
        self.sock.sendall(b"\x01")  # shared
        self.recv(20)
        self.recv(struct.unpack(">I", self.recv(4))[0])  # the desktop's name

    def recv(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                sys.exit("FAILED: the VNC connection closed")
            data += chunk
        return data

    def press(self, *keys):
        for k in keys:
            self.sock.sendall(struct.pack(">BBxxI", 4, 1, k))
        for k in reversed(keys):
            self.sock.sendall(struct.pack(">BBxxI", 4, 0, k))

    def menu(self, letter):
        self.press(ALT, ord("f"))
        time.sleep(0.3)  # the menu opens: not a measure, the next key waits for it in any case
        self.press(ord(letter))


def main():
    program_path, rates = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="kalvores-quit-")
    try:
        shutil.copy(rates, os.path.join(work, "kalvores.txt"))
        with open(os.path.join(work, "wget.sh"), "w") as f:
            f.write(SCRIPT)
        port = free_port()
        env = dict(os.environ, QT_QPA_PLATFORM=f"vnc:size=1280x800:port={port}")
        program = subprocess.Popen([program_path], cwd=work, env=env, stdin=subprocess.DEVNULL)
        try:
            vnc = Vnc(port, program)
            # The update, again until its script runs: the first keys may come before the
            # window has the focus.
            deadline = time.monotonic() + HANG
            while not os.path.exists(os.path.join(work, "running.txt")):
                if time.monotonic() > deadline or program.poll() is not None:
                    sys.exit("FAILED: the update did not start")
                vnc.menu("m")
                for _ in range(40):
                    if os.path.exists(os.path.join(work, "running.txt")):
                        break
                    time.sleep(0.05)
            # The console came in front: Esc closes it, then Fichier > Quitter in the main window.
            vnc.press(ESC)
            time.sleep(0.3)
            vnc.menu("q")
            try:
                status = program.wait(HANG)
            except subprocess.TimeoutExpired:
                sys.exit("FAILED: the program did not end after Quitter")
            if status != 0:
                sys.exit(f"FAILED: the program ended with status {status}")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        if os.path.exists(os.path.join(work, "end.txt")):
            sys.exit("FAILED: the script ended before it was let go on")
        open(os.path.join(work, "go"), "w").close()
        wait_for(lambda: os.path.exists(os.path.join(work, "end.txt")),
                 "the script did not run to its end after the program had quit")
        print("The script ran to its end after the program had quit.")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
