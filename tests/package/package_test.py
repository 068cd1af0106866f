#!/usr/bin/env python3
"""Checks of the Debian package that `scripts/package.sh` builds, one group per run:

  contents  the package holds exactly what the install rules install, and everything the
            running program needs (its data folders, the font links, which resolve against
            the packages it depends on), with its dependencies computed
  lintian   lintian reports no error (its whole output is printed)
  metadata  the AppStream metainfo and both desktop entries validate; the metainfo and the
            manual page name what the rule and the program name
  scripts   the maintainer scripts re-trigger only the supported devices, remove only a rule
            copy the program wrote, and leave udev alone where it is not running
  install   dpkg installs the package into a throw-away root (and removes and purges it);
            the installed program starts with --version and --list, finds its installed data
            and takes the screenshots of the metadata under Xvfb

package_test.py --build DIR --source DIR --version V GROUP
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
DATA = "usr/share/whz04"


def run(command, check=True, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"{command} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


def deb_path():
    debs = glob.glob(os.path.join(ARGS.build, "deb", f"whz04_{ARGS.version}_*.deb"))
    assert len(debs) == 1, f"expected one package of version {ARGS.version}, found {debs}"
    return debs[0]


def tree(root):
    """Relative paths of the files and links under root, with the target of each link."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = os.readlink(path) if os.path.islink(path) else None
    return found


def rule_ids():
    """(vendor, product) pairs of the shipped rule, lower-case hex."""
    with open(os.path.join(ARGS.source, "packaging", "70-whz04.rules")) as f:
        return re.findall(r'idVendor}=="([0-9a-f]{4})", ATTRS{idProduct}=="([0-9a-f]{4})"', f.read())


class Unpacked(unittest.TestCase):
    """The package unpacked into a temporary folder."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="whz04-pkg-")
        cls.root = os.path.join(cls.tmp.name, "root")
        run(["dpkg-deb", "-x", deb_path(), cls.root])
        cls.files = tree(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", deb_path(), name]).stdout.strip()


class Contents(Unpacked):
    def test_package_is_exactly_the_install_rules(self):
        staged = os.path.join(self.tmp.name, "staged")
        run(["cmake", "--install", ARGS.build], env={**os.environ, "DESTDIR": staged})
        installed = tree(staged)
        self.assertEqual(sorted(self.files), sorted(installed))
        links = {p: t for p, t in self.files.items() if t is not None}
        self.assertEqual(links, {p: t for p, t in installed.items() if t is not None})

    def test_everything_the_program_reads_is_in_it(self):
        # Every folder the build lays beside the program (skin, DefaultData, Font, SDK) is
        # installed whole: the data into the data folder, the audio library (machine code)
        # into the program's private library folder.
        bin_dir = os.path.join(ARGS.build, "bin")
        folders = [d for d in os.listdir(bin_dir) if os.path.isdir(os.path.join(bin_dir, d))]
        self.assertTrue({"skin", "DefaultData", "Font", "SDK"} <= set(folders), folders)
        for folder in folders:
            for path in tree(os.path.join(bin_dir, folder)):
                where = "usr/lib/whz04" if folder == "SDK" else DATA
                self.assertIn(os.path.join(where, folder, path), self.files)
        for path in tree(os.path.join(ARGS.source, "resources", "skin")):
            self.assertIn(os.path.join(DATA, "skin", path), self.files)
        for path in ("usr/bin/whz04", "usr/share/applications/whz04.desktop",
                     "etc/xdg/autostart/whz04.desktop", "usr/share/icons/hicolor/scalable/apps/whz04.svg",
                     "usr/share/metainfo/io.whz04.whz04.metainfo.xml", "usr/share/man/man1/whz04.1.gz",
                     "usr/share/doc/whz04/copyright", "usr/share/doc/whz04/changelog.gz"):
            self.assertIn(path, self.files)
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/whz04"), os.X_OK))
        with open(os.path.join(self.root, "usr/lib/udev/rules.d/70-whz04.rules")) as packaged, \
                open(os.path.join(ARGS.source, "packaging/70-whz04.rules")) as shipped:
            self.assertEqual(packaged.read(), shipped.read())
        outside = [p for p in self.files
                   if not p.startswith(("usr/bin/", "usr/share/", "usr/lib/udev/rules.d/", "usr/lib/whz04/SDK/",
                                       "etc/xdg/autostart/"))]
        self.assertEqual(outside, [])

    def test_font_links_resolve_through_the_dependencies(self):
        depends = self.field("Depends")
        fonts = {p: t for p, t in self.files.items() if p.startswith(DATA + "/Font/")}
        self.assertTrue(fonts)
        for path, target in fonts.items():
            self.assertIsNotNone(target, f"{path} is a copy, not a link")
            self.assertFalse(os.path.isabs(target), target)
            resolved = os.path.normpath(os.path.join("/", os.path.dirname(path), target))
            self.assertTrue(os.path.isfile(resolved), f"{path} -> {resolved}")
            owner = run(["dpkg-query", "-S", resolved]).stdout.split(":")[0]
            self.assertIn(owner, depends)

    def test_dependencies_are_computed_and_scripts_are_in_place(self):
        depends = self.field("Depends")
        for library in ("libqt6widgets6", "libqt6svg6", "libjsoncpp25", "libcurl4", "libudev1", "libc6"):
            self.assertRegex(depends, rf"\b{library} \(>= [^)]+\)")
        control = os.path.join(self.tmp.name, "control")
        run(["dpkg-deb", "-e", deb_path(), control])
        for script in ("postinst", "postrm"):
            self.assertTrue(os.access(os.path.join(control, script), os.X_OK), script)
        with open(os.path.join(control, "conffiles")) as f:
            self.assertEqual(f.read().split(), ["/etc/xdg/autostart/whz04.desktop"])


class Lintian(unittest.TestCase):
    def test_no_errors(self):
        result = run(["lintian", "--display-info", "--tag-display-limit", "0", deb_path()], check=False)
        print(result.stdout + result.stderr)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertIn(result.returncode, (0, 1))  # 1: tags at warning level or below were shown


class Metadata(Unpacked):
    def test_metainfo_validates_and_names_the_rules_devices(self):
        path = os.path.join(self.root, "usr/share/metainfo/io.whz04.whz04.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic", path], check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(path) as f:
            text = f.read()
        aliases = re.findall(r"<modalias>([^<]*)</modalias>", text)
        self.assertEqual(aliases, [f"usb:v{v.upper()}p{p.upper()}d*" for v, p in rule_ids()])
        self.assertIn("<launchable type=\"desktop-id\">whz04.desktop</launchable>", text)
        self.assertRegex(text, r"<screenshot type=\"default\">\s*<caption>[^<]+</caption>\s*"
                               r"<image type=\"source\">https://[^<]+\.png</image>")
        self.assertIn(f'<release version="{ARGS.version}"', text)

    def test_desktop_entries_validate(self):
        for path in ("usr/share/applications/whz04.desktop", "etc/xdg/autostart/whz04.desktop"):
            result = run(["desktop-file-validate", os.path.join(self.root, path)], check=False)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertNotIn("error:", result.stdout)

    def test_manual_page_covers_options_files_environment_and_rule(self):
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/whz04.1.gz"), "rt") as f:
            page = f.read().replace("\\-", "-")
        help_text = run([os.path.join(ARGS.build, "bin", "whz04"), "--help"]).stdout
        options = set(re.findall(r"(?m)^\s+(?:-h, )?(--[a-z-]+)", help_text))
        self.assertIn("--install-udev-rule", options)
        for option in options:
            self.assertIn(option, page)
        for section in (".SH FILES", ".SH ENVIRONMENT", ".SH \"DEVICE ACCESS\""):
            self.assertIn(section, page)
        for name in ("WHZ04_DEBUG", "WHZ04_UPDATE_API", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                     "settings.ini", "update.conf", "/usr/lib/udev/rules.d/70-whz04.rules"):
            self.assertIn(name, page)
        for vendor, product in rule_ids():
            self.assertIn(f'ATTRS{{idVendor}}=="{vendor}", ATTRS{{idProduct}}=="{product}"', page)
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/whz04.1.gz"), "rt") as f:
            result = run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=f.read())
        self.assertEqual(result.stderr.strip(), "", "groff warnings")


class Scripts(Unpacked):
    """The maintainer scripts on a laid-out tree: hidraw class entries, the udev control
    socket and a udevadm that records its arguments."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="whz04-scripts-")
        self.addCleanup(shutil.rmtree, self.work)
        control = os.path.join(self.work, "control")
        run(["dpkg-deb", "-e", deb_path(), control])
        devices = os.path.join(self.work, "sys/devices/usb1")
        self.hidraw = os.path.join(self.work, "sys/class/hidraw")
        os.makedirs(self.hidraw)
        vid, pid = rule_ids()[0]
        for node, hid in (("hidraw0", "0003:046D:C077.0001"), ("hidraw1", f"0003:{vid.upper()}:{pid.upper()}.0002"),
                          ("hidraw2", f"0003:{vid.upper()}:{pid.upper()}.0003"), ("hidraw3", "0005:046D:B33A.0004")):
            os.makedirs(os.path.join(devices, hid))
            os.makedirs(os.path.join(self.hidraw, node))
            os.symlink(os.path.relpath(os.path.join(devices, hid), os.path.join(self.hidraw, node)),
                       os.path.join(self.hidraw, node, "device"))
        self.control_socket = os.path.join(self.work, "control.sock")
        self.rule_copy = os.path.join(self.work, "etc/udev/rules.d/70-whz04.rules")
        os.makedirs(os.path.dirname(self.rule_copy))
        self.log = os.path.join(self.work, "udevadm.log")
        bin_dir = os.path.join(self.work, "bin")
        os.makedirs(bin_dir)
        self.udevadm = os.path.join(bin_dir, "udevadm")
        self.fake_udevadm(0)
        self.scripts = {}
        for name in ("postinst", "postrm"):
            with open(os.path.join(control, name)) as f:
                text = f.read()
            # Only the three paths the script looks at are replaced; its logic runs as shipped.
            for variable, value in (("hidraw_class", self.hidraw), ("udev_control", self.control_socket),
                                    ("rule_copy", self.rule_copy)):
                text, count = re.subn(rf"(?m)^{variable}=.*$", f"{variable}='{value}'", text)
                self.assertEqual(count, 1, variable)
            self.scripts[name] = os.path.join(self.work, name)
            with open(self.scripts[name], "w") as f:
                f.write(text)
        # The first line of a rule file the program writes, as the build gave it to the program.
        with open(os.path.join(ARGS.build, "src/hid/generated/hid/linux/access_rule_text.h")) as f:
            self.marker = re.search(r'kAccessRuleMarkerText\[\] = "([^"]+)"', f.read()).group(1)

    def fake_udevadm(self, status):
        with open(self.udevadm, "w") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{self.log}'\nexit {status}\n")
        os.chmod(self.udevadm, 0o755)

    def listen(self):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.bind(self.control_socket)
        self.addCleanup(sock.close)

    def run_script(self, name, *args, dpkg_root=""):
        env = {"PATH": os.path.dirname(self.udevadm) + ":/usr/bin:/bin", "DPKG_ROOT": dpkg_root}
        result = run(["sh", "-e", self.scripts[name], *args], check=False, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            calls = f.read().splitlines()
        os.remove(self.log)
        return calls

    def trigger(self):
        return "trigger --action=change " + " ".join(os.path.join(self.hidraw, n) for n in ("hidraw1", "hidraw2"))

    def test_install_and_removal_retrigger_only_the_supported_devices(self):
        self.listen()
        expected = ["control --reload-rules", self.trigger()]
        self.assertEqual(self.run_script("postinst", "configure", ""), expected)
        self.assertEqual(self.run_script("postrm", "remove"), expected)
        self.assertEqual(self.run_script("postrm", "upgrade", "1.0.0"), [])
        self.assertEqual(self.run_script("postinst", "abort-upgrade", "1.0.0"), [])

    def test_udev_not_running_or_another_root_or_failing_udevadm_never_fail_the_package(self):
        self.assertEqual(self.run_script("postinst", "configure", ""), [])  # no control socket
        self.listen()
        self.assertEqual(self.run_script("postinst", "configure", "", dpkg_root="/srv/image"), [])
        self.assertEqual(self.run_script("postrm", "remove", dpkg_root="/srv/image"), [])
        self.fake_udevadm(1)
        self.assertEqual(self.run_script("postinst", "configure", ""), ["control --reload-rules"])
        self.assertEqual(self.run_script("postrm", "remove"), ["control --reload-rules"])

    def test_only_a_rule_copy_the_program_wrote_is_removed(self):
        self.listen()
        for first_line, removed in ((self.marker, True), ("# my own rule", False)):
            for script, args in (("postinst", ("configure", "")), ("postrm", ("purge",))):
                with self.subTest(first_line=first_line, script=script):
                    with open(self.rule_copy, "w") as f:
                        f.write(first_line + "\nSUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n")
                    calls = self.run_script(script, *args)
                    self.assertEqual(os.path.exists(self.rule_copy), not removed)
                    if script == "postrm":
                        self.assertEqual(calls, ["control --reload-rules", self.trigger()] if removed else [])


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


class Install(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="whz04-install-")
        self.addCleanup(shutil.rmtree, self.tmp)
        self.root = os.path.join(self.tmp, "root")
        for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "var/log"):
            os.makedirs(os.path.join(self.root, folder))
        open(os.path.join(self.root, "var/lib/dpkg/status"), "w").close()
        self.home = os.path.join(self.tmp, "home")
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "LANG": "C.UTF-8",
                    "XDG_DATA_HOME": os.path.join(self.home, "data"),
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                    "XDG_RUNTIME_DIR": os.path.join(self.home, "run")}
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def dpkg(self, *args):
        # Maintainer scripts run outside a chroot with DPKG_ROOT set: they leave udev alone.
        return run(["dpkg", f"--root={self.root}", "--force-script-chrootless", "--force-not-root",
                    "--force-depends", "--force-unsafe-io", f"--log={self.tmp}/dpkg.log", *args])

    def program(self):
        return os.path.join(self.root, "usr/bin/whz04")

    def test_installed_program_starts_finds_its_data_and_is_removed_cleanly(self):
        self.dpkg("--install", deb_path())
        status = run(["dpkg", f"--root={self.root}", "-s", "whz04"]).stdout
        self.assertIn("Status: install ok installed", status)

        self.assertEqual(run([self.program(), "--version"], env=self.env).stdout.strip(), f"whz04 {ARGS.version}")
        listing = run([self.program(), "--list"], env=self.env).stdout
        self.assertRegex(listing, r"\d+ of \d+ slots claimed")
        if os.geteuid() != 0:
            refused = run([self.program(), "--install-udev-rule"], check=False, env=self.env)
            self.assertEqual(refused.returncode, 1)
            self.assertIn("must run as root", refused.stderr)

        self.screenshots()

        self.dpkg("--remove", "whz04")
        self.assertFalse(os.path.exists(self.program()))
        self.assertTrue(os.path.exists(os.path.join(self.root, "etc/xdg/autostart/whz04.desktop")))  # a conffile
        self.dpkg("--purge", "whz04")
        left = [p for p in tree(self.root) if not p.startswith("var/")]
        self.assertEqual(left, [])

    def screenshots(self):
        """The installed program, from the unpacked root, under Xvfb: it must find the skin and
        the factory data of the package (nothing is installed under /usr/share/whz04 here)."""
        if shutil.which("xvfb-run") is None:
            self.skipTest("xvfb-run is missing")
        out_dir = os.path.join(ARGS.build, "screenshots")
        os.makedirs(out_dir, exist_ok=True)
        # The files of the metadata's screenshots (packaging/CMakeLists.txt) and the pages shown.
        for name, extra in (("main.png", []), ("mouse-lighting.png", ["--select", "mouse:lighting"])):
            shot = os.path.join(out_dir, name)
            if os.path.exists(shot):
                os.remove(shot)
            env = {**self.env, "WHZ04_DEBUG": "1"}
            result = run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", self.program(), "--demo",
                          *extra, "--screenshot", shot], check=False, env=env, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr[-3000:])
            self.assertNotIn("factory profile missing", result.stderr)
            self.assertNotIn("cannot read the skin", result.stderr)
            self.assertNotIn("no such device", result.stderr)
            width, height = png_size(shot)
            self.assertGreaterEqual(width, 800)
            self.assertGreaterEqual(height, 500)


GROUPS = {"contents": Contents, "lintian": Lintian, "metadata": Metadata, "scripts": Scripts, "install": Install}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("group", choices=sorted(GROUPS))
    ARGS = parser.parse_args()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(GROUPS[ARGS.group])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
