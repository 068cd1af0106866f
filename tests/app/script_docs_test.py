#!/usr/bin/env python3
"""The examples of docs/scripting.md run as written: each block after an "<!-- example -->"
line is run by bash against the demo devices of a running program (on a private session bus,
temporary home and user folders, Qt's offscreen platform), and what it should have done is
checked. The autostart entry the login example writes is run as the desktop would run it."""
import configparser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BIN, DOC = sys.argv[1], sys.argv[2]


def examples():
    text = open(DOC).read()
    return re.findall(r"<!-- example -->\n```sh\n(.*?)```", text, re.S)


def main():
    if shutil.which("dbus-run-session") is None:
        return 77
    work = tempfile.mkdtemp(prefix="whz04_docs_")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work,
               PATH=os.path.dirname(BIN) + os.pathsep + os.environ["PATH"],
               XDG_RUNTIME_DIR=os.path.join(work, "run"), XDG_DATA_HOME=os.path.join(work, ".local/share"),
               XDG_CONFIG_HOME=os.path.join(work, ".config"))
    env.pop("DISPLAY", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)

    def whz04(*args):
        r = subprocess.run(["whz04"] + list(args), env=env, cwd=work, capture_output=True, text=True, timeout=60)
        assert r.returncode == 0, f"{args}: {r.stderr}"
        return r.stdout

    program = subprocess.Popen([BIN, "--demo", "--hidden"], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(150):
            r = subprocess.run(["whz04", "--json", "devices"], env=env, cwd=work, capture_output=True, text=True)
            if r.returncode == 0 and all(d["connected"] for d in json.loads(r.stdout)[:4]):
                break
            time.sleep(0.2)
        # The keyboard profile the shortcut example switches to.
        whz04("profile", "keyboard", "export", "profile1", "fps.json")
        with open(os.path.join(work, "fps.json")) as f:
            doc = json.load(f)
        doc["profilename"] = "FPS"
        with open(os.path.join(work, "fps.json"), "w") as f:
            json.dump(doc, f)
        whz04("profile", "keyboard", "import", "fps.json")

        blocks = examples()
        assert len(blocks) == 4, blocks
        for block in blocks:
            r = subprocess.run(["bash", "-e", "-c", block], env=env, cwd=work, capture_output=True, text=True,
                               timeout=120)
            assert r.returncode == 0, f"{block}\n{r.stdout}{r.stderr}"
            if "python3" in block:
                assert r.stdout.strip().isdigit(), r.stdout
        assert json.loads(whz04("--json", "profile", "keyboard", "list"))["active"] == "FPS"

        entry = configparser.ConfigParser(interpolation=None)
        entry.read(os.path.join(work, ".config/autostart/whz04-lighting.desktop"))
        subprocess.run(entry["Desktop Entry"]["Exec"], shell=True, env=env, cwd=work, check=True, timeout=120)
        keyboard = json.loads(whz04("--json", "get", "keyboard"))["lighting"][0]
        assert (keyboard["mode"], keyboard["colour"], keyboard["brightness"]) == ("static", "ff6600", 4), keyboard
        mouse = json.loads(whz04("--json", "get", "mouse"))["lighting"][0]
        assert (mouse["mode"], mouse["colour"], mouse["speed"]) == ("breathing", "ff6600", 1), mouse
        print("ok")
        return 0
    finally:
        program.kill()
        program.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
