#!/usr/bin/env python3
"""Writes the device pages of the mouse pad and the headset (Qt Designer .ui files) into
resources/skin/XML/DeviceXml: the profile panel on top; below it the device picture with its
LED dots ("light_" N, floated over the picture where each LED sits) and the function pages,
whose first page holds the lighting panel. The headset's Sound and Voice changer pages hold
its audio panels; its Virtual 7.1 page says what the desktop does with surround.

Run it after changing the layout or the LED positions: scripts/make_ring_pages.py
"""
import math
import os
from skin_ui import box, fixed, prop

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "skin", "XML", "DeviceXml")
DOT = 10  # base pixels of an LED dot


def pad_leds():
    """15 LEDs along the pad's glowing edge, clockwise from the top-left corner."""
    left, top, right, bottom = 16, 16, 324, 204
    w, h = right - left, bottom - top
    perimeter = 2 * (w + h)
    points = []
    for i in range(15):
        d = perimeter * i / 15
        if d < w:
            points.append((left + d, top))
        elif d < w + h:
            points.append((right, top + d - w))
        elif d < 2 * w + h:
            points.append((right - (d - w - h), bottom))
        else:
            points.append((left, bottom - (d - 2 * w - h)))
    return points


def headset_leds():
    """13 LEDs: 7 around the left ear cup's ring, 6 around the right one's."""
    points = []
    for centre, count in (((51, 159), 7), ((189, 159), 6)):
        for i in range(count):
            a = -math.pi / 2 + 2 * math.pi * i / count
            points.append((centre[0] + 13 * math.cos(a), centre[1] + 25 * math.sin(a)))
    return points


PAGES = {
    "mousepaddevice.ui": dict(
        cls="OrvaneMousePadDevice", what="mouse pad", size=(340, 220),
        image="file='images/common/mousepad.svg' dest='10,10,330,210'", leds=pad_leds(), tip="mousepad_led_tip"),
    "ri6533device.ui": dict(
        cls="OrvaneRI6533Device", what="headset", size=(240, 240),
        image="file='images/common/headset.svg' dest='10,10,230,230'", leds=headset_leds(), tip="headset_led_tip",
        audio=True),
}

CUSTOM = [("DeviceProfile", "QWidget", 1), ("HorizontalLayout", "QWidget", 1), ("VerticalLayout", "QWidget", 1),
          ("SelectPanel", "QWidget", 1), ("DeviceKeyButton", "QPushButton", 0), ("TabLayout", "QStackedWidget", 1),
          ]


def page(layout):
    out = []
    w = out.append
    w('<?xml version="1.0" encoding="UTF-8"?>')
    w(f"<!-- Device page of the {layout['what']}: the profile panel, the picture with its LED dots and the"
      " function pages (the first holds the lighting panel). Written by scripts/make_ring_pages.py. -->")
    w('<ui version="4.0">')
    w("<class>device_page</class>")
    w(f'<widget class="{layout["cls"]}" name="device_page">')
    w('<property name="geometry"><rect><x>0</x><y>0</y><width>960</width><height>520</height></rect></property>')
    w(box("device_page", True, 10))
    w('<item><widget class="DeviceProfile" name="DeviceProfileItem">'
      + prop("skinfile", "XML\\CustomControlXML\\DeviceProfile.xml") + "</widget></item>")
    w('<item><widget class="HorizontalLayout" name="device_body_row">' + box("device_body_row", False, 16))
    width, height = layout["size"]
    w('<item alignment="Qt::AlignTop"><widget class="SelectPanel" name="SelectPanel">'
      + fixed(width, height) + prop("style", "panel") + prop("bkimage", layout["image"]))
    w(box("select_panel", False, 0))
    for n, (x, y) in enumerate(layout["leds"]):
        l, t = round(x - DOT / 2), round(y - DOT / 2)
        w(f'<item><widget class="DeviceKeyButton" name="light_{n}">' + prop("float", True)
          + prop("pos", f"{l},{t},{l + DOT},{t + DOT}") + prop("style", "led_dot")
          + prop("lightimage", "file='images/common/led_dot.svg'") + prop("tooltip", layout["tip"]) + "</widget></item>")
    w("</layout></widget></item>")
    w('<item><widget class="TabLayout" name="device_function_switch">')
    w('<widget class="VerticalLayout" name="device_function_switch_page_0">' + box("device_function_switch_page_0", True, 0))
    w('<item><widget class="TabLayout" name="device_key_function_switch">')
    w('<widget class="VerticalLayout" name="device_key_function_switch_page_0">'
      + box("device_key_function_switch_page_0", True, 0)
      + '<item><widget class="VerticalLayout" name="light_panel_host">'
      + prop("skinfile", "XML\\CustomControlXML\\LightControl.xml") + '</widget></item></layout></widget>')
    audio_pages = {1: ("hs_sound_host", "Voice6533Control"), 2: ("hs_magic_host", "MagicControl")}
    for n in (1, 2):
        name = f"device_key_function_switch_page_{n}"
        if layout.get("audio"):
            host, skin = audio_pages[n]
            w(f'<widget class="VerticalLayout" name="{name}">' + box(name, True, 0)
              + f'<item><widget class="VerticalLayout" name="{host}">'
              + prop("skinfile", f"XML\\CustomControlXML\\{skin}.xml") + "</widget></item></layout></widget>")
        else:
            w(f'<widget class="VerticalLayout" name="{name}"/>')
    w("</widget></item></layout></widget>")
    for n in (1, 2, 3):
        name = f"device_function_switch_page_{n}"
        if layout.get("audio") and n == 1:
            w(f'<widget class="VerticalLayout" name="{name}">' + box(name, True, 10)
              + '<item><widget class="Label" name="hs_surround_title">' + prop("text", "hs_surround_title_text", False)
              + prop("restext", True) + prop("style", "heading") + "</widget></item>"
              + '<item><widget class="Label" name="hs_surround_note">' + prop("text", "hs_surround_note_text", False)
              + prop("restext", True) + prop("style", "hint") + prop("wordbreak", True) + "</widget></item>"
              + '<item><spacer name="hs_surround_spacer"><property name="orientation"><enum>Qt::Vertical</enum>'
              '</property></spacer></item></layout></widget>')
        else:
            w(f'<widget class="VerticalLayout" name="{name}"/>')
    w("</widget></item>")
    w("</layout></widget></item>")
    w("</layout></widget>")
    w("<customwidgets>")
    for cls, extends, container in CUSTOM + ([("Label", "QLabel", 0)] if layout.get("audio") else []):
        c = "<container>1</container>" if container else ""
        w(f"<customwidget><class>{cls}</class><extends>{extends}</extends>{c}</customwidget>")
    w("</customwidgets>")
    w("</ui>")
    return "\n".join(out) + "\n"


def main():
    for name, layout in PAGES.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(page(layout))


if __name__ == "__main__":
    main()
