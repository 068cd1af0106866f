#!/usr/bin/env python3
"""The scripting sub-commands of the real program over the demo devices, run on a private
session bus (the test is started by dbus-run-session) with temporary user folders and Qt's
offscreen platform: every sub-command without a program running (the command works headless)
and with one running (the command goes over the bus), each change checked in the simulated
device's memory file and in the profile file; the refused commands as one table (exit code,
message, nothing changed); two commands at once (no change lost); a start that finds the lock
held by a command working headless waits for it."""
import fcntl
import glob
import hashlib
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1]
SETTINGS_REGION = 1  # MemoryRegion::Settings
MAGIC = b"WHZ04-SIM-MEMORY-1\n"
# Mouse settings block (hid/device_memory.h): light mode, red, active DPI stage, DPI stages.
MOUSE_MODE_AT, MOUSE_RED_AT, MOUSE_ACTIVE_STAGE_AT, MOUSE_STAGES_AT, STAGE_SIZE = 1, 6, 12, 14, 9
KEYBOARD_POLLING_AT = 22  # hid/keyboard_memory.h
BREATHING = 2  # the mouse's catalogue: wave, spectrum, breathing


class Env:
    def __init__(self, work):
        self.work = work
        self.data = os.path.join(work, "data")
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work,
                        XDG_RUNTIME_DIR=os.path.join(work, "run"), XDG_DATA_HOME=self.data,
                        XDG_CONFIG_HOME=os.path.join(work, "config"))
        self.env.pop("DISPLAY", None)
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def run(self, *args, demo=True):
        cmd = [BIN] + (["--demo"] if demo else []) + list(args)
        r = subprocess.run(cmd, env=self.env, cwd=self.work, capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout, r.stderr

    def ok(self, *args):
        code, out, err = self.run(*args)
        assert code == 0, f"{args}: exit {code}: {err}"
        return out

    def json(self, *args):
        return json.loads(self.ok("--json", *args))

    def settings_memory(self, serial):
        with open(os.path.join(self.data, "WHZ04", "Demo", serial + ".mem"), "rb") as f:
            raw = f.read()
        assert raw.startswith(MAGIC)
        at = len(MAGIC)
        while at < len(raw):
            region, size = raw[at], struct.unpack_from("<I", raw, at + 1)[0]
            if region == SETTINGS_REGION:
                return raw[at + 5:at + 5 + size]
            at += 5 + size
        raise AssertionError("no settings memory in " + serial)

    def mouse_profile(self):
        folder = os.path.join(self.data, "WHZ04", "mouse")
        with open(os.path.join(folder, "ProfileList.ini")) as f:
            listing = json.load(f)
        chosen = listing["profilelist"][listing.get("profileselect", 0)]["profileUUID"]
        with open(os.path.join(folder, chosen + ".Json")) as f:
            return json.load(f)["Device"][0]  # the section of the device index (one model)

    def state(self):
        """Every file of the user's data folder with its digest: what 'nothing changed' means."""
        digests = {}
        for path in sorted(glob.glob(os.path.join(self.data, "**"), recursive=True)):
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digests[os.path.relpath(path, self.data)] = hashlib.sha256(f.read()).hexdigest()
        return digests


def stage_x(memory, stage):
    return struct.unpack_from("<H", memory, MOUSE_STAGES_AT + (stage - 1) * STAGE_SIZE + 2)[0]


def check_sub_commands(e, dpi, hz, colour):
    """Each sub-command once; its change checked in the device memory and the profile file."""
    devices = {d["name"]: d for d in e.json("devices")}
    for name in ("keyboard", "mouse", "mousepad", "headset"):
        assert devices[name]["connected"], devices

    e.ok("set", "mouse", "dpi", f"2={dpi}")
    memory = e.settings_memory("DEMO2")
    step = dpi // stage_x(memory, 2)
    assert stage_x(memory, 2) * step == dpi
    profile_stages = e.mouse_profile()["DPIStages"]["StageDPIs"]
    assert profile_stages[1]["StageDPIX"] == stage_x(memory, 2), profile_stages
    assert e.json("get", "mouse")["dpi"]["stages"][1]["dpi"] == dpi

    e.ok("set", "mouse", "stage", "2")
    assert e.settings_memory("DEMO2")[MOUSE_ACTIVE_STAGE_AT] == 1
    assert e.json("get", "mouse")["dpi"]["active"] == 2

    e.ok("set", "keyboard", "polling", str(hz))
    assert e.settings_memory("DEMO1")[KEYBOARD_POLLING_AT] == [125, 250, 500, 1000].index(hz)
    assert e.json("get", "keyboard")["polling"] == hz

    e.ok("light", "mouse", "breathing", "--colour", colour, "--brightness", "4")
    memory = e.settings_memory("DEMO2")
    assert memory[MOUSE_MODE_AT] == BREATHING and memory[MOUSE_RED_AT] == int(colour[:2], 16), memory[:9]
    light = e.json("get", "mouse")["lighting"][0]
    assert (light["mode"], light["colour"], light["brightness"]) == ("breathing", colour, 4), light

    before = e.json("profile", "mouse", "list")["profiles"]
    e.ok("profile", "mouse", "export", before[0], "exported.json")
    assert os.path.isfile(os.path.join(e.work, "exported.json")), "a relative file is the caller's"
    name = e.ok("profile", "mouse", "import", "exported.json").split('"')[1]
    assert e.json("profile", "mouse", "list")["profiles"] == before + [name]
    e.ok("profile", "mouse", "use", name)
    assert e.json("profile", "mouse", "list")["active"] == name
    assert e.json("get", "mouse")["profile"] == name
    e.ok("profile", "mouse", "use", before[0])


ERRORS = [
    # (arguments, exit code, what stderr says)
    (["get", "toaster"], 3, "unknown device 'toaster'"),
    (["set", "mouse", "dpi", "2=99999"], 5, "allowed: 100..26000"),
    (["set", "mouse", "dpi", "1=800", "7=800"], 5, "stage 7 is out of range"),
    (["set", "keyboard", "polling", "2000"], 5, "allowed: 125, 250, 500, 1000"),
    (["set", "headset", "polling", "500"], 2, "has no polling rate"),
    (["light", "mouse", "disco"], 5, "unknown light mode 'disco'"),
    (["light", "mouse", "static", "--speed", "7"], 5, "allowed: 0..4"),
    (["light", "mouse", "static", "--colour", "red"], 2, "RRGGBB"),
    (["profile", "mouse", "use", "No such"], 6, "no profile 'No such'"),
    (["profile", "mouse", "export", "No such", "x.json"], 6, "no profile"),
    (["profile", "mouse", "import", "not_a_profile.json"], 7, "is not a profile file"),
    (["profile", "mouse", "import", "missing.json"], 8, "cannot read"),
    (["set", "mouse", "colour", "3"], 2, "dpi, stage or polling"),
]


def check_errors(e, cases):
    with open(os.path.join(e.work, "not_a_profile.json"), "w") as f:
        f.write('{"profilename": 3}')
    before = e.state()
    for args, code, says in cases:
        got, out, err = e.run(*args)
        assert got == code, f"{args}: exit {got}, not {code}: {err}"
        assert says in err, f"{args}: {err!r}"
        assert out == "", f"{args}: printed {out!r}"
    assert e.state() == before, "a refused command changed a file"


def check_together(e):
    """Two commands at once: both changes arrive (neither process works on stale memory)."""
    procs = [subprocess.Popen([BIN, "--demo", "set", "mouse", "dpi", arg], env=e.env, cwd=e.work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
             for arg in ("1=500", "4=2500")]
    for p in procs:
        _, err = p.communicate(timeout=60)
        assert p.returncode == 0, err
    stages = e.json("get", "mouse")["dpi"]["stages"]
    assert (stages[0]["dpi"], stages[3]["dpi"]) == (500, 2500), stages
    memory = e.settings_memory("DEMO2")
    assert stage_x(memory, 1) * 5 == stage_x(memory, 4), "one change was lost in the device"


def check_start_waits_for_a_script(e):
    """A start that finds the lock held by a process that does not answer (a command working
    without a window) waits for it instead of ending."""
    folder = os.path.join(e.env["XDG_RUNTIME_DIR"], "WHZ04")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "WHZ04.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        program = subprocess.Popen([BIN, "--demo", "--hidden"], env=e.env, cwd=e.work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(5)  # longer than a start waits for an answer of the lock's holder
        assert program.poll() is None, "the start gave up while a script held the lock"
    return program


def start_program(e, program):
    """Waits until the started program serves its devices over the bus."""
    deadline = time.time() + 30
    code, out, err = None, "", ""
    while time.time() < deadline:
        code, out, err = e.run("--json", "devices", demo=False)
        if code == 0 and all(d["connected"] for d in json.loads(out) if d["name"] != "wireless-mouse"):
            return program
        time.sleep(0.2)
    program.kill()
    raise AssertionError(f"the program did not come up: {code} {out} {err}")


def main():
    if shutil.which("dbus-run-session") is None:
        print("dbus-run-session is missing")
        return 77
    work = tempfile.mkdtemp(prefix="whz04_script_")
    program = None
    try:
        e = Env(work)
        code, out, _ = e.run("--help", "set", demo=False)
        assert code == 0 and "set DEVICE polling HZ" in out, out

        # No program running: each command does the work itself.
        check_sub_commands(e, 1600, 500, "ff0000")
        check_errors(e, ERRORS[:3])  # the whole table below, with the program (same service)
        check_together(e)

        # The program running: the commands go to it, and it writes the same memory and files.
        program = start_program(e, check_start_waits_for_a_script(e))
        check_sub_commands(e, 2400, 250, "00ff00")
        check_errors(e, ERRORS)
        check_together(e)
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=30)
        program = None
        print("ok")
        return 0
    finally:
        if program is not None:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
