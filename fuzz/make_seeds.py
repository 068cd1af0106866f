#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/seeds/<target>/.

Report descriptors are taken from the simulated devices and the descriptor tests; the device
targets get well-formed reply sequences; the file targets get small documents of each shape
(the factory files of resources/DefaultData are added to the corpora by scripts/fuzz.sh).
Run it after changing a descriptor or a file format; the output is committed."""

import json
import os
import re
import shutil

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
seeds = os.path.join(top, "fuzz", "seeds")
SEP = b"\n#--\n"


def write(target, name, data):
    folder = os.path.join(seeds, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def descriptors():
    """Every `std::vector<uint8_t> NAME = { ... };` byte list of the given sources."""
    found = {}
    for rel in ("src/sim/sim_devices.cpp", "tests/hid/report_descriptor_test.cpp",
                "tests/hid/hidraw_test.cpp"):
        text = open(os.path.join(top, rel), encoding="utf-8").read()
        for m in re.finditer(r"std::vector<uint8_t>\s+(\w+)\s*=\s*\{([^;]*?)\};", text, re.S):
            body = re.sub(r"//[^\n]*", "", m.group(2))
            values = re.findall(r"0x[0-9a-fA-F]+|\b\d+\b", body)
            if len(values) >= 4:
                found[os.path.basename(rel).split(".")[0] + "_" + m.group(1)] = bytes(
                    int(v, 0) & 0xFF for v in values)
    return found


def reply(payload, echo=True, short=False):
    """One scripted reply: control byte then payload (at most 63 bytes)."""
    payload = bytes(payload[:63])
    return bytes([(0x80 if echo else 0) | (0x40 if short else 0) | len(payload)]) + payload


def ok_replies(count, payload=b"\x00" + bytes(range(1, 57))):
    return b"".join(reply(payload) for _ in range(count))


def main():
    shutil.rmtree(seeds, ignore_errors=True)
    descs = descriptors()
    for name, data in descs.items():
        write("hid_descriptor", name, data)
        write("event_report", name, b"\x80" + len(data).to_bytes(2, "little") + data +
              b"\x04\x03\x01\x04\x04\x03\x04\x04")
    # A descriptor followed by a trailing zero byte, as some devices send.
    write("hid_descriptor", "trailing_zero", descs["sim_devices_kBootMouseDescriptor"] + b"\x00")

    for kind in range(4):
        # Event reports of the consumer collection: sync request (0x401), heartbeat (0x404).
        write("event_report", f"sim_{kind}", bytes([kind]) + b"\x03\x03\x01\x04\x03\x03\x04\x04\x01\x00")
        write("command_channel", f"all_ok_{kind}", bytes([kind, 0, 2]) + b"\x10\x00\x00" * 8 + ok_replies(40))
        write("command_channel", f"failing_{kind}", bytes([kind, 0x80, 0]) + b"\x02" * 24 +
              reply(b"\xff") + reply(b"\xfe") + reply(b"\x00", echo=False) + reply(b"\x00", short=True))
        write("status_poll", f"status_{kind}", bytes([kind, kind & 1]) + reply(b"\x00\x55\x01\x00\x01\x05\x00") +
              reply(b"\x00\xff\x02\x00\x00\x00\x00") + reply(b"\xfe"))
    # The mouse: raw block, then device information, key table, active slot, block.
    block = bytes([3, 4, 2, 1, 1, 255, 255, 255] + [0] * 63)
    info = b"\x00" + bytes([0x02, 0x05, 0x01, 0x00, 10, 50, 8, 2]) + bytes(47)
    write("mouse_settings", "factory", block + reply(b"\x00") + reply(info) + reply(info) +
          ok_replies(3) + reply(b"\x00\x00") + ok_replies(6))

    # The pad (0) and headset (1): a raw read, a light record, then device information, slot
    # and image replies.
    image = bytes([0, 3, 4, 1, 1, 0, 255, 0, 0] + list(range(0xA0, 0xAC)) + [0] * 25)
    light = bytes([3, 4, 2, 1, 0, 0, 255, 0] + [0] * 23)
    for kind in (0, 1):
        write("settings_image", f"kind_{kind}", bytes([kind]) + image + light + ok_replies(1) +
              reply(bytes(34)) + ok_replies(1) + reply(b"\x00") + reply(image) + ok_replies(4))
    # The keyboard: a raw block, the custom group and first byte, then its reads and writes.
    kb_block = bytes([0, 5, 4, 2, 1, 0, 255, 255, 255] + [0] * 37)
    write("keyboard_settings", "factory", kb_block + b"\x01\x00" + ok_replies(1) + reply(bytes(34)) +
          ok_replies(6) + reply(b"\x00") + reply(kb_block) + ok_replies(8))

    profile = {"profilename": "p", "profileUUID": "p1", "Device": [{
        "LightInfo": {"LEDREGMode": 0, "LEDBrightness": 3, "LEDSpeed": 2, "red": 1},
        "LightList": [{"LEDREGMode": 1}, 3],
        "KeyList": [{"Assignment": [16, 1, 0]}, {"Assignment": "x"}],
        "DPIStages": {"StageDPIs": [[8, 8, 1], [16, 16, 1]], "ActiveStage": 1},
        "EQHzValueInfo": [[0] * 10, [1] * 10], "CustomEQNameInfo": ["a"],
        "CustomEQHzValueInfo": [[2] * 10]}]}
    catalogue = {"LightInfo": [[{"LightName": "mine", "Guid": "light"}]] * 3}
    light = {"LEDEffectList": [{"LEDREGMode": m, "LEDBrightness": 4, "LEDSpeed": 2, "red": 255,
                                "Time": 100, "Cyle": 1} for m in (0, 1, 2, 4, 5)]}
    doc = lambda v: json.dumps(v, indent=3).encode()
    for n in range(4):  # the size picks the kind: pad the text to reach each one
        text = doc(profile) + SEP + doc(catalogue) + SEP + doc(light)
        write("profile", f"kinds_{n}", text + b" " * ((n - len(text)) % 4))
    write("profile", "broken", b'{"Device": [ {"LightInfo": [1,2] }, null ], "profilename": 5')

    lists = {
        "repaired": {"profilelist": [{"profilename": "", "profileUUID": "p1"},
                                     {"profilename": "b", "profileUUID": "p1"},
                                     {"profilename": "c", "profileUUID": "../x"}, 7],
                     "profileselect": 9},
        "missing_files": {"profilelist": [{"profilename": f"p{i}", "profileUUID": f"u{i}"}
                                          for i in range(60)], "profileselect": 1},
        "blank_names": {"profilelist": [{"profileUUID": f"u{i}"} for i in range(60)]},
    }
    for name, value in lists.items():
        write("profile_list", name, doc(value) + SEP + doc(profile))
    write("profile_list", "empty", b"")

    event = lambda a, b, t, d: {"Action": a, "Button": b, "Type": t, "Delay": d}
    macro = {"MacroName": "m", "Guid": "m", "Version": 64,
             "Events": [event("down", 65, 10, "20"), event("up", 65, 10, 5),
                        event("down", 1, 1, None), event("up", 1, 1, "-3"), event("x", 2, 9, "99999")]}
    macro_list = {"MacroInfo": [{"MacroName": "m", "Guid": "m"}, {"MacroName": "n", "Guid": "../n"},
                                {"MacroName": 5}]}
    write("macro_files", "list", doc(macro_list) + SEP + doc(macro) + SEP + doc(macro))
    write("import_validators", "macro", doc(macro))
    write("import_validators", "profile", doc(profile))
    shoot = {"Events": [event("up", 0, 4 + (i % 2), 85 if i % 6 == 5 else 3) for i in range(180)]}
    write("shoot_file", "pattern", doc(shoot) + SEP + doc(shoot))
    write("shoot_file", "short", b'{"Events": [{"Action": "up", "Button": 0, "Type": 4}]}')
    write("import_validators", "shoot", doc(shoot))

    default_light = json.load(open(os.path.join(top, "resources/DefaultData/default_light.json")))
    write("light_catalogue", "factory", doc(default_light) + SEP + doc(catalogue) + SEP + doc(macro_list))

    for name, answer in {"update": {"path": "http://x/a.exe", "name": "pkg", "version_name": "1.0.1",
                                    "version": "101", "device_id": 1},
                         "current": {"name": "pkg", "version": "0x0105"},
                         "no_name": {"name": "", "version": "1"},
                         "wrong_types": {"name": 3, "version": ["1"]}}.items():
        write("update_answer", name, doc(answer))
    write("update_answer", "html", b"<html><body>502</body></html>")
    write("update_files", "date", doc({"updatelasttime": {"value": "2024-5-7"}}))
    write("update_files", "config", doc({"api_base": "http://127.0.0.1/api/", "vendor_page": "https://x/"}))

    for name, line in {"devices": ["--json", "devices"], "dpi": ["set", "mouse", "dpi", "2=1600", "5=26000"],
                       "stage": ["--demo", "set", "mouse", "stage", "2"],
                       "polling": ["set", "keyboard", "polling", "1000"],
                       "light": ["light", "keyboard", "breathing", "--zone=logo", "--colour", "ff0000",
                                 "--brightness", "4", "--speed", "0", "--direction", "left", "--multicolour"],
                       "profile": ["profile", "mouse", "export", "FPS", "~/fps.json"],
                       "odd": ["profile", "mouse", "use", "--", "--help", "+-1", "=", ""]}.items():
        write("script_args", name, "\n".join(line).encode())

    config = open(os.path.join(top, "resources/DefaultData/Language.config"), "rb").read()
    lang = open(os.path.join(top, "resources/skin/lang/lan_en.xml"), "rb").read()
    write("language_files", "factory", config + SEP + lang[:4000])


main()
