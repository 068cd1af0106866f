#!/usr/bin/env python3
"""A start without its skin folder says why on stderr and ends with a non-zero code, on Qt's
offscreen platform; the report-only modes still work there without a display."""
import os
import shutil
import subprocess
import sys
import tempfile

BIN = sys.argv[1]


def main():
    work = tempfile.mkdtemp(prefix="whz04_start_")
    try:
        lonely = os.path.join(work, "whz04")
        shutil.copy(BIN, lonely)  # no skin/ beside it, none installed
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.path.join(work, "run"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        r = subprocess.run([lonely], env=env, capture_output=True, text=True, timeout=30)
        assert r.returncode != 0, "started without a skin"
        assert "skin" in r.stderr, r.stderr
        env.pop("DISPLAY", None)
        env.pop("QT_QPA_PLATFORM")
        r = subprocess.run([lonely, "--demo", "--list"], env=env, capture_output=True, text=True, timeout=30)
        assert r.returncode == 0 and "slot 0" in r.stdout, r.stdout + r.stderr
        print("ok")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
