#!/usr/bin/env python3
"""Writes the factory profiles, light names and shoot patterns of resources/DefaultData.

Run it after changing a factory value; the files it writes are committed. Language.config and
the language files are not written here.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "DefaultData")

# Factory key functions (type, p1, p2), logical key order.
MOUSE_KEYS = [(0x10, 0x01, 0), (0x10, 0x02, 0), (0x10, 0x04, 0), (0x10, 0x10, 0),
              (0x10, 0x08, 0), (0x13, 0x01, 0), (0x13, 0x02, 0), (0x13, 0x03, 0),
              (0xA0, 0x1B, 0), (0x16, 0x90, 0x01)]


def kb(usages):
    return [(0x20, 0, u) for u in usages]


def mod(mask):
    return (0x20, mask, 0)


KEYBOARD_KEYS = (
    kb([0x29] + list(range(0x3A, 0x49)))                              # 0..15
    + [(0x30, u, 0) for u in (0xCD, 0xB6, 0xB5, 0xE2)]                # 16..19
    + [(0x20, 0, 0)]                                                   # 20
    + kb([0x35] + list(range(0x1E, 0x28)) + [0x2D, 0x2E, 0x2A])        # 21..34
    + kb([0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56])                   # 35..41
    + kb([0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30,
          0x31])                                                       # 42..55
    + kb([0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61, 0x32])                   # 56..62
    + kb([0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34,
          0x28])                                                       # 63..75
    + kb([0x5C, 0x5D, 0x5E, 0x8A, 0x8B, 0x90, 0x91, 0x88])             # 76..83
    + [mod(0x02)]                                                      # 84
    + kb([0x64, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38])  # 85..95
    + [mod(0x20)]                                                      # 96
    + kb([0x52, 0x59, 0x5A, 0x5B, 0x87, 0x89, 0x85])                   # 97..103
    + [(0x20, 0, 0), mod(0x01), mod(0x08), mod(0x04)]                  # 104..107
    + kb([0x2C]) + [mod(0x40), (0xA0, 0x01, 0)] + kb([0x65]) + [mod(0x10)]  # 108..112
    + kb([0x50, 0x51, 0x4F, 0x62, 0x63, 0x58, 0x57])                   # 113..119
    + [(0xD0, 0xA2, n) for n in range(1, 6)]                           # 120..124
    + [mod(0x80)])                                                     # 125
assert len(KEYBOARD_KEYS) == 126

EQ_PRESETS = [
    [7, 11, 2, -3, -1, 4, 9, 12, 9, 5], [7, 11, 6, -3, -11, -1, 6, 13, 6, 13],
    [10, 4, 0, -3, -4, -3, -2, -1, 0, 0], [2, 1, -2, -3, -5, -7, 0, 4, 9, 8],
    [0] * 10, [7, 14, -13, -6, -1, 8, 13, 7, 2, 6], [14, 10, 4, 0, -4, -3, -1, 1, 2, 3],
    [2, 1, -2, -3, -5, -1, 7, 11, 15, 13], [8, 2, -4, -8, 1, 3, 8, 11, 14, 16],
    [-3, 4, 10, 0, -11, 3, 9, 13, 6, 0], [18, 14, 8, 2, -3, -6, -1, 2, 5, 6],
    [2, 1, -2, -4, -8, 4, 12, 16, 18, 15]]

ACCENT = (0, 153, 255)


def packed(f):
    return f[0] << 16 | f[1] << 8 | f[2]


def key_list(functions):
    return [{"Assignment": packed(f), "DefaultAssignment": packed(f)} for f in functions]


def zone(mode, brightness=3, speed=2, direction=1, multi=1, rgb=ACCENT):
    return {"SelectItem": mode, "Light": brightness, "Speed": speed, "Fx": direction,
            "MultiColor": multi, "Red": rgb[0], "Green": rgb[1], "Blue": rgb[2]}


def main_zone(mode, **kw):
    z = zone(mode, **kw)
    z.update({"ZZCCLedMode": 0, "CustomLightModeGroupIndex": 0})
    return z


def bands(values):
    return [{"value": v} for v in values]


def profile(section):
    return {"profilename": "profile1", "profileUUID": "factory", "Device": [section]}


def mouse():
    stages = [(8, (255, 0, 0)), (16, (0, 255, 0)), (32, (0, 153, 255)), (64, (255, 255, 0)),
              (128, (255, 0, 255))]
    return profile({
        "LightInfo": main_zone(0),
        "LightList": [],
        "KeyList": key_list(MOUSE_KEYS),
        "DPIStages": {"StageActive": 2, "StageDPIs": [
            {"StageActive": 1, "StageXY": 0, "StageDPIX": x, "StageDPIY": x,
             "StageColorR": c[0], "StageColorG": c[1], "StageColorB": c[2]} for x, c in stages]},
        "SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1,
                         "ScorllPage": 0, "WheelScorlllinse": 3},
        "ReportStages": {"StageActive": 3},
        "CorrectInfo": [
            {"CorrectName": "Low", "CorrectPixThresh": 2, "CorrectMinSq": 4, "CorrectSelect": 0},
            {"CorrectName": "Medium", "CorrectPixThresh": 4, "CorrectMinSq": 9,
             "CorrectSelect": 0},
            {"CorrectName": "High", "CorrectPixThresh": 8, "CorrectMinSq": 16,
             "CorrectSelect": 0}],
    })


def keyboard():
    group_colours = [(255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), ACCENT]
    logo = zone(0)
    logo["RGBdengoffon"] = 1
    return profile({
        "LightInfo": main_zone(1),
        "LogoLightInfo": logo,
        "StLightInfo": zone(0),
        "LightList": [],
        "KeyList": key_list(KEYBOARD_KEYS),
        "SystemStages": {"Repeat": 31, "RepeatDelay": 1, "Key6Flag": 0, "PollingRate": 3,
                         "WFlag": 0, "WinFlag": 0, "ScanDelay": 1},
        "CustomLightMode": {
            "CustomLightModeGroupIndex": 0,
            "LightColorInfo": [[{"Red": c[0], "Green": c[1], "Blue": c[2], "Alpha": 255}] * 126
                               for c in group_colours]},
    })


def pad():
    return profile({"LightInfo": main_zone(0), "LightList": []})


def headset():
    return profile({
        "LightInfo": main_zone(0),
        "LightList": [],
        "SystemSetStages": {"MagicEnable": 0, "MagicType": 1, "EqType": 5,
                            "CustomEqSeletIndex": 0, "MicInSelect": 1, "MicInValue": 80,
                            "MicMoniterSelect": 0, "MicMoniterValue": 30},
        "EQHzValueInfo": [bands([0] * 10)] + [bands(p) for p in EQ_PRESETS],
        "CustomEQNameInfo": [],
        "CustomEQHzValueInfo": [],
    })


def names(keys, hidden=()):
    return [{"LightName": "light_mode_" + k, "visible": i not in hidden}
            for i, k in enumerate(keys)]


KEYBOARD_MODES = ["custom", "wave", "narrow_wave", "swirl", "spectrum", "breathing", "static",
                  "reactive", "ripple", "row_ripple", "twinkle", "colour_cycle", "rows", "pulse",
                  "show", "key_breathing", "bounce", "one_colour", "grid_rainbow", "custom",
                  "custom_colours", "key_breathing_slow", "breathing_four", "flash_four", "off",
                  "custom", "flash", "lines"]
MOUSE_MODES = ["wave", "spectrum", "breathing", "static", "flash", "comet", "breathing_four",
               "flash_four", "off"]
PAD_MODES = ["wave", "spectrum", "breathing", "static", "flash", "custom", "ring_comet",
             "ring_chase", "off"]
HEADSET_MODES = ["wave", "spectrum", "breathing", "static", "flash", "custom", "ripple",
                 "ripple_pairs", "off"]
ZONE_MODES = ["wave", "breathing", "travel", "flash", "static", "off"]


def default_light():
    zone_names = [{"LightName": "light_zone_" + k, "visible": True} for k in ZONE_MODES]
    area = [{"LightName": "light_area_" + k} for k in ("spectrum", "warm", "green", "ocean")]
    return {
        "DefaultLightName": [names(KEYBOARD_MODES, hidden=(0, 19, 25)), names(MOUSE_MODES),
                             names(PAD_MODES, hidden=(5,)), names(HEADSET_MODES, hidden=(5,))],
        "LightTab1LightName": [zone_names, [], [], []],
        "LightTab2LightName": [zone_names, [], [], []],
        "AreaLightName": [area, [], [], []],
    }


def event(action, button, delay, kind):
    return {"Action": action, "Button": button, "Delay": delay, "Type": kind}


def shoot(bullets):
    events = []
    for dx, dy, delay in bullets:
        xa = "down" if dx < 0 else "up"
        ya = "down" if dy < 0 else "up"
        events += [event("down", 1, 10, 1), event("up", 1, 0, 1), event(xa, abs(dx), 5, 4),
                   event(ya, abs(dy), delay, 5), event(xa, 0, 0, 4), event(ya, 0, 0, 5)]
    assert len(events) == 180
    return {"Events": events}


def patterns():
    # Downward pull per bullet (positive dy = down), a little sideways drift, and the time
    # between shots minus the 15 ms the press and the moves take.
    rifle = [(0, min(2 + b // 3, 6), 85) for b in range(30)]
    heavy = [(0, min(3 + b // 2, 9), 95) for b in range(30)]
    drift = [((-1 if (b // 5) % 2 == 0 else 1) if b >= 8 else 0, min(2 + b // 4, 5), 75)
             for b in range(30)]
    smg = [(0, 1 + (b % 3 == 0) + min(b // 10, 2), 50) for b in range(30)]
    return [rifle, heavy, drift, smg]


def write(name, value):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(value, f, indent=3, sort_keys=True)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("mouse.Json", mouse())
    write("keyboard.Json", keyboard())
    write("MousePad.Json", pad())
    write("HD.Json", headset())
    write("default_light.json", default_light())
    for p, bullets in enumerate(patterns()):
        write("ShootData_%d.Shoot" % p, shoot(bullets))


if __name__ == "__main__":
    main()
