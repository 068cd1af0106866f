#!/usr/bin/env python3
"""The program under Xvfb with a tray host: screenshot, start, tray toggle, a second start that
brings the first window back, the settings, skin and about windows from their title buttons and
the tray menu (closing one never ends the program), and the end through the tray menu's "exit"
with code 0.

Starts its own Xvfb on a display of its own and Debian's trayer as the tray; skips (code 77) when Xvfb,
xdotool or trayer is missing."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
BIN = sys.argv[1]


def start_xvfb(work, attempt):
    """Starts Xvfb on a display of its own; returns the process and the display name.

    The display number is taken from a range that the other X tests (which let Xvfb choose,
    from :0 upwards) do not reach, so that a server of another test going away can never take
    this display's socket with it."""
    for number in range(70 + 10 * attempt, 80 + 10 * attempt):
        if not os.path.exists(f"/tmp/.X{number}-lock"):
            break
    display = f":{number}"
    log = open(os.path.join(work, "xvfb.log"), "w")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"], stderr=log)
    print("display", display, flush=True)
    return xvfb, display


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()


def wait_for(predicate, timeout=10.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def main():
    for tool in ("Xvfb", "xdotool", "trayer"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIP
    work = tempfile.mkdtemp(prefix="whz04_e2e_")
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700)
    procs = []
    try:
        # An X server of its own, started again on another display if it does not answer.
        for attempt in range(3):
            xvfb, display = start_xvfb(work, attempt)
            procs.append(xvfb)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"),
                       XDG_RUNTIME_DIR=runtime, WHZ04_UPDATE_API="http://127.0.0.1:9/")
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            env.pop("PULSE_SERVER", None)  # the demo headset's sound devices never reach the user's server
            if wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                               capture_output=True).returncode == 0):
                break
            print("display", display, "did not answer:", open(os.path.join(work, "xvfb.log")).read(), flush=True)
            stop(xvfb)
        else:
            raise AssertionError("Xvfb did not start")

        def xdo(*args):
            r = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)
            return r.stdout.split()

        def main_window_visible():
            return bool(xdo("search", "--onlyvisible", "--name", "^RVN02$"))

        # A screenshot run: a report of its own, next to nothing else.
        shot = os.path.join(work, "main.png")
        r = subprocess.run([BIN, "--demo", "--screenshot", shot], env=env, timeout=30, capture_output=True)
        assert r.returncode == 0, r.stderr.decode()
        with open(shot, "rb") as f:
            head = f.read(24)
        assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        width, height = struct.unpack(">II", head[16:24])
        assert width >= 1000 and height >= 640, (width, height)

        # The tray host; started again when it does not map its window.
        for attempt in range(3):
            tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                     "--height", "32", "--transparent", "false"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "trayer.log"), "w"))
            procs.append(tray)
            if wait_for(lambda: xdo("search", "--class", "trayer")):
                break
            print("trayer did not start:", open(os.path.join(work, "trayer.log")).read(), flush=True)
            stop(tray)
        else:
            raise AssertionError("trayer did not start")

        app = subprocess.Popen([BIN, "--demo"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(app)
        assert wait_for(main_window_visible), "the main window did not appear"

        def tray_icon():
            for w in xdo("search", "--class", "whz04"):
                if xdo("getwindowname", w) == ["whz04"]:
                    return w
            return None
        icon = wait_for(tray_icon)
        assert icon, "no tray icon"

        xdo("mousemove", "--window", icon, "8", "8", "click", "1")
        assert wait_for(lambda: not main_window_visible()), "a tray click did not hide the window"

        # A second start asks the first to come to the front and ends with 0.
        second = subprocess.run([BIN], env=env, timeout=20, capture_output=True)
        assert second.returncode == 0, second.stderr.decode()
        assert wait_for(main_window_visible), "the second start did not bring the window back"
        assert app.poll() is None, "the first instance ended"

        # The title buttons open their windows; Escape or the desktop's close ends only that window.
        def visible_named(name):
            return xdo("search", "--onlyvisible", "--name", f"^{name}$")

        def title_button(offset_from_right):
            main = xdo("search", "--onlyvisible", "--name", "^RVN02$")[0]
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", main], env=env,
                                      capture_output=True, text=True).stdout
            values = dict(line.split("=") for line in geometry.split())
            x = int(values["X"]) + int(values["WIDTH"]) - offset_from_right
            xdo("mousemove", str(x), str(int(values["Y"]) + 28), "click", "1")

        for offset, name in ((122, "SetWnd"), (168, "UISkinFrame")):
            title_button(offset)
            window = wait_for(lambda: visible_named(name))
            assert window, f"{name} did not open from its title button"
            time.sleep(0.5)
            if name == "UISkinFrame":
                # The picker is a pop-up: a click outside it closes it.
                main = xdo("search", "--onlyvisible", "--name", "^RVN02$")[0]
                xdo("mousemove", "--window", main, "300", "400", "click", "1")
            else:
                xdo("windowactivate", "--sync", window[0])
                xdo("key", "Escape")
            assert wait_for(lambda: not visible_named(name)), f"{name} did not close"
            assert main_window_visible() and app.poll() is None, f"closing {name} ended more than it"

        # The tray menu's settings and about items: show, settings, about, (separator), exit;
        # Up from no item chooses the last.
        for ups, name in ((3, "SetWnd"), (2, "AboutWnd")):
            # A slow (sanitizer) build may not have given the menu the keyboard yet when the
            # keys arrive: the menu is opened again, at most three times.
            window = []
            for _ in range(3):
                xdo("mousemove", "--window", icon, "8", "8", "click", "3")
                assert wait_for(lambda: [w for w in xdo("search", "--onlyvisible", "--class", "whz04")
                                         if w != icon and xdo("getwindowname", w) not in (["RVN02"],)]), "no tray menu"
                time.sleep(0.5)
                for _ in range(ups):
                    xdo("key", "Up")
                xdo("key", "Return")
                window = wait_for(lambda: visible_named(name))
                if window:
                    break
                xdo("key", "Escape")
            assert window, f"{name} did not open from the tray menu"
            time.sleep(0.5)
            xdo("windowclose", window[0])
            assert wait_for(lambda: not visible_named(name)), f"the desktop's close did not close {name}"
            assert main_window_visible() and app.poll() is None, f"closing {name} ended the program"

        # The tray menu: its last item is "exit".
        xdo("mousemove", "--window", icon, "8", "8", "click", "3")
        menu = wait_for(lambda: [w for w in xdo("search", "--onlyvisible", "--class", "whz04")
                                 if w != icon and xdo("getwindowname", w) != ["RVN02"]])
        assert menu, "the tray menu did not open"
        time.sleep(0.2)
        xdo("key", "Up")
        xdo("key", "Return")
        try:
            code = app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end after exit")
        assert code == 0, f"exit code {code}"
        print("ok")
        return 0
    finally:
        for p in reversed(procs):
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
