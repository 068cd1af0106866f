#!/usr/bin/env python3
"""Writes the keyboard's device page (a Qt Designer .ui file) into resources/skin/XML/DeviceXml:
the profile panel on top; below it the keyboard picture and the function pages side by side.

The picture is data: KEYS gives each logical key (the index of the keyboard's key list) its
place in key units (row, x, width, height) and its legend. Each key becomes a "key_" N button
floated over its bounds, whose light image the preview colours; the 15-LED zone is a strip of
"light_zone1_" N dots along the front edge, the 6-LED zone "light_zone2_" N dots above the
number pad. Legends in quotes are language keys (kb_legend_*), the others are shown as they
are. The first function page holds the lighting panel, the fourth the keyboard's settings.

Run it after changing the layout: scripts/make_keyboard_page.py
"""
import os

from make_key_panel import key_page_host
from skin_ui import box, fixed, prop

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "skin", "XML", "DeviceXml", "keyboarddevice.ui")

UNIT = 22      # pixels of one key unit
GAP = 2        # pixels between two key caps
PAD = 10       # picture border
TOP = 12       # room above the keys for the 6-LED zone
BOTTOM = 14    # room below the keys for the 15-LED zone
DOT = 8        # zone LED dot
M = 1.25       # the macro key column takes the first 1.25 units
ROW_Y = [0, 1.25, 2.25, 3.25, 4.25, 5.25]


def T(key):
    """A legend that is a language key."""
    return ("lang", key)


# (logical key, row, x in units, width, height, legend)
KEYS = [
    (0, 0, M, 1, 1, T("kb_legend_esc")),
    *[(1 + i, 0, M + 2 + i, 1, 1, f"F{1 + i}") for i in range(4)],
    *[(5 + i, 0, M + 6.5 + i, 1, 1, f"F{5 + i}") for i in range(4)],
    *[(9 + i, 0, M + 11 + i, 1, 1, f"F{9 + i}") for i in range(4)],
    (13, 0, M + 15.25, 1, 1, T("kb_legend_print")),
    (14, 0, M + 16.25, 1, 1, T("kb_legend_scroll")),
    (15, 0, M + 17.25, 1, 1, T("kb_legend_pause")),
    (16, 0, M + 18.5, 1, 1, T("kb_legend_play")),
    (17, 0, M + 19.5, 1, 1, T("kb_legend_previous")),
    (18, 0, M + 20.5, 1, 1, T("kb_legend_next")),
    (19, 0, M + 21.5, 1, 1, T("kb_legend_mute")),
    (21, 1, M, 1, 1, "`"),
    *[(22 + i, 1, M + 1 + i, 1, 1, "1234567890"[i]) for i in range(10)],
    (32, 1, M + 11, 1, 1, "-"),
    (33, 1, M + 12, 1, 1, "="),
    (34, 1, M + 13, 2, 1, T("kb_legend_backspace")),
    (35, 1, M + 15.25, 1, 1, T("kb_legend_insert")),
    (36, 1, M + 16.25, 1, 1, T("kb_legend_home")),
    (37, 1, M + 17.25, 1, 1, T("kb_legend_page_up")),
    (38, 1, M + 18.5, 1, 1, T("kb_legend_num")),
    (39, 1, M + 19.5, 1, 1, "/"),
    (40, 1, M + 20.5, 1, 1, "*"),
    (41, 1, M + 21.5, 1, 1, "-"),
    (42, 2, M, 1.5, 1, T("kb_legend_tab")),
    *[(43 + i, 2, M + 1.5 + i, 1, 1, "QWERTYUIOP"[i]) for i in range(10)],
    (53, 2, M + 11.5, 1, 1, "["),
    (54, 2, M + 12.5, 1, 1, "]"),
    (75, 2, M + 13.75, 1.25, 2, T("kb_legend_enter")),
    (56, 2, M + 15.25, 1, 1, T("kb_legend_delete")),
    (57, 2, M + 16.25, 1, 1, T("kb_legend_end")),
    (58, 2, M + 17.25, 1, 1, T("kb_legend_page_down")),
    (59, 2, M + 18.5, 1, 1, "7"),
    (60, 2, M + 19.5, 1, 1, "8"),
    (61, 2, M + 20.5, 1, 1, "9"),
    (119, 2, M + 21.5, 1, 2, "+"),
    (63, 3, M, 1.75, 1, T("kb_legend_caps")),
    *[(64 + i, 3, M + 1.75 + i, 1, 1, "ASDFGHJKL"[i]) for i in range(9)],
    (73, 3, M + 10.75, 1, 1, ";"),
    (74, 3, M + 11.75, 1, 1, "'"),
    (62, 3, M + 12.75, 1, 1, "#"),
    (76, 3, M + 18.5, 1, 1, "4"),
    (77, 3, M + 19.5, 1, 1, "5"),
    (78, 3, M + 20.5, 1, 1, "6"),
    (84, 4, M, 1.25, 1, T("kb_legend_shift")),
    (85, 4, M + 1.25, 1, 1, "\\"),
    *[(86 + i, 4, M + 2.25 + i, 1, 1, "ZXCVBNM"[i]) for i in range(7)],
    (93, 4, M + 9.25, 1, 1, ","),
    (94, 4, M + 10.25, 1, 1, "."),
    (95, 4, M + 11.25, 1, 1, "/"),
    (96, 4, M + 12.25, 2.75, 1, T("kb_legend_shift")),
    (97, 4, M + 16.25, 1, 1, "\u2191"),
    (98, 4, M + 18.5, 1, 1, "1"),
    (99, 4, M + 19.5, 1, 1, "2"),
    (100, 4, M + 20.5, 1, 1, "3"),
    (118, 4, M + 21.5, 1, 2, T("kb_legend_enter")),
    (105, 5, M, 1.25, 1, T("kb_legend_ctrl")),
    (106, 5, M + 1.25, 1.25, 1, T("kb_legend_win")),
    (107, 5, M + 2.5, 1.25, 1, T("kb_legend_alt")),
    (108, 5, M + 3.75, 6.25, 1, ""),
    (109, 5, M + 10, 1, 1, T("kb_legend_alt")),
    (125, 5, M + 11, 1, 1, T("kb_legend_win")),
    (110, 5, M + 12, 1, 1, "Fn"),
    (111, 5, M + 13, 1, 1, T("kb_legend_menu")),
    (112, 5, M + 14, 1, 1, T("kb_legend_ctrl")),
    (113, 5, M + 15.25, 1, 1, "\u2190"),
    (114, 5, M + 16.25, 1, 1, "\u2193"),
    (115, 5, M + 17.25, 1, 1, "\u2192"),
    (116, 5, M + 18.5, 2, 1, "0"),
    (117, 5, M + 20.5, 1, 1, "."),
    *[(120 + i, 1 + i, 0, 1, 1, f"G{1 + i}") for i in range(5)],
]
# Logical keys the keyboard's table holds but this layout has no cap for: 20 and 104 (no
# function), 55 (the ANSI backslash), 79..83 and 101..103 (international keys).
COLUMNS = M + 22.5
ZONE_A = 15
ZONE_B = 6

CUSTOM = [("DeviceProfile", "QWidget", 1), ("HorizontalLayout", "QWidget", 1), ("VerticalLayout", "QWidget", 1),
          ("SelectPanel", "QWidget", 1), ("DeviceKeyButton", "QPushButton", 0), ("TabLayout", "QStackedWidget", 1),
          ("Label", "QLabel", 0), ("Option", "QPushButton", 0), ("CheckBox", "QPushButton", 0),
          ("Slider", "QSlider", 0), ("RichEdit", "QPlainTextEdit", 0), ("Button", "QPushButton", 0)]


def text(value):
    if isinstance(value, tuple):
        return prop("text", value[1], False) + prop("restext", True)
    return prop("text", value, False)


def picture_size():
    return round(COLUMNS * UNIT) + 2 * PAD, round(6.25 * UNIT) + 2 * PAD + TOP + BOTTOM


def key_buttons(w):
    for logical, row, x, width, height, legend in KEYS:
        left = PAD + round(x * UNIT)
        top = PAD + TOP + round(ROW_Y[row] * UNIT)
        right = left + round(width * UNIT) - GAP
        bottom = top + round(height * UNIT) - GAP
        w(f'<item><widget class="DeviceKeyButton" name="key_{logical}">' + prop("float", True)
          + prop("pos", f"{left},{top},{right},{bottom}") + prop("style", "key_cap") + text(legend)
          + prop("lightimage", "file='images/common/key_glow.svg'")
          + prop("keysetimage", "file='images/common/keyset_mark.svg'") + "</widget></item>")


def zone_dots(w):
    pw, ph = picture_size()
    # The 15-LED zone: a strip along the front edge under the main keys.
    first, last = PAD + M * UNIT, PAD + (M + 15) * UNIT
    y = ph - PAD - BOTTOM / 2
    for n in range(ZONE_A):
        x = first + (last - first) * (n + 0.5) / ZONE_A
        dot(w, f"light_zone1_{n}", x, y, "kb_zone1_tip")
    # The 6-LED zone: above the number pad.
    first, last = PAD + (M + 18.5) * UNIT, PAD + (M + 22.5) * UNIT
    y = PAD + TOP / 2 - 2
    for n in range(ZONE_B):
        x = first + (last - first) * (n + 0.5) / ZONE_B
        dot(w, f"light_zone2_{n}", x, y, "kb_zone2_tip")


def dot(w, name, x, y, tip):
    l, t = round(x - DOT / 2), round(y - DOT / 2)
    w(f'<item><widget class="DeviceKeyButton" name="{name}">' + prop("float", True)
      + prop("pos", f"{l},{t},{l + DOT},{t + DOT}") + prop("style", "led_dot")
      + prop("lightimage", "file='images/common/led_dot.svg'") + prop("tooltip", tip) + "</widget></item>")


def label(w, name, key, width=None):
    size = fixed(width, 24) if width else ""
    w(f'<item><widget class="Label" name="{name}">' + size + prop("text", key, False)
      + prop("restext", True) + "</widget></item>")


def options(w, row, title, prefix, texts, group):
    """A title above a row of options (the page stays narrow beside the picture)."""
    w(f'<item><widget class="VerticalLayout" name="{row}">' + box(row, True, 4))
    label(w, f"{row}_title", title)
    w(f'<item><widget class="HorizontalLayout" name="{row}_options">' + box(f"{row}_options", False, 8))
    for n, t in enumerate(texts):
        w(f'<item><widget class="Option" name="{prefix}{n}">' + prop("text", t, False)
          + prop("group", group) + "</widget></item>")
    w('<item><spacer name="' + row + '_spacer"><property name="orientation"><enum>Qt::Horizontal</enum></property></spacer></item>')
    w("</layout></widget></item>")
    w("</layout></widget></item>")


def check(w, name, key):
    w(f'<item><widget class="CheckBox" name="{name}">' + prop("text", key, False) + prop("restext", True)
      + "</widget></item>")


def settings_page(w):
    """The keyboard's settings: polling rate, scan delay, the three flags, repeat rate and delay."""
    w('<widget class="VerticalLayout" name="device_function_switch_page_3">' + box("device_function_switch_page_3", True, 10))
    w('<item><widget class="VerticalLayout" name="keyboard_settings">' + box("keyboard_settings", True, 10))
    options(w, "kb_polling_row", "kb_polling_rate_title", "polling_rate_option_",
            ["125 Hz", "250 Hz", "500 Hz", "1000 Hz"], "kb_polling_rate")
    options(w, "kb_delay_row", "kb_scan_delay_title", "delay_rate_option_",
            ["1 ms", "2 ms", "4 ms", "8 ms"], "kb_scan_delay")
    check(w, "winlockflag_option", "kb_win_lock_text")
    check(w, "wflag_option", "kb_w_flag_text")
    check(w, "6flag_option", "kb_6key_flag_text")
    w('<item><widget class="VerticalLayout" name="kb_repeat_rate_row">' + box("kb_repeat_rate_row", True, 4))
    label(w, "kb_repeat_rate_title", "kb_repeat_rate_title")
    w('<item><widget class="Slider" name="repeat_rate_slider">' + prop("min", "0") + prop("max", "31")
      + "</widget></item>")
    w("</layout></widget></item>")
    options(w, "kb_repeat_delay_row", "kb_repeat_delay_title", "repeat_delay_check_",
            [f"{250 * (n + 1)} ms" for n in range(4)], "kb_repeat_delay")
    w('<item><widget class="HorizontalLayout" name="kb_repeat_test_row">' + box("kb_repeat_test_row", False, 8))
    w('<item><widget class="Label" name="repeat_delay_time_label1">' + fixed(130, 24) + "</widget></item>")
    w('<item><widget class="RichEdit" name="repeat_input_richedit">'
      + '<property name="maximumSize"><size><width>16777215</width><height>60</height></size></property>'
      + "</widget></item>")
    w('<item><widget class="Button" name="reset_repeat_btn">' + prop("text", "kb_reset_repeat_text", False)
      + prop("restext", True) + "</widget></item>")
    w("</layout></widget></item>")
    w("</layout></widget></item>")
    w('<item><spacer name="kb_settings_spacer"><property name="orientation"><enum>Qt::Vertical</enum></property></spacer></item>')
    w("</layout></widget>")


def page():
    out = []
    w = out.append
    w('<?xml version="1.0" encoding="UTF-8"?>')
    w("<!-- Device page of the keyboard: the profile panel, the keyboard picture (a key button over each"
      " key, the two LED zones) and the function pages (the first holds the lighting panel, the fourth"
      " the keyboard's settings). Written by scripts/make_keyboard_page.py. -->")
    w('<ui version="4.0">')
    w("<class>device_page</class>")
    w('<widget class="OrvaneKeyboardDevice" name="device_page">')
    w('<property name="geometry"><rect><x>0</x><y>0</y><width>960</width><height>520</height></rect></property>')
    w(box("device_page", True, 10))
    w('<item><widget class="DeviceProfile" name="DeviceProfileItem">'
      + prop("skinfile", "XML\\CustomControlXML\\DeviceProfile.xml") + "</widget></item>")
    w('<item><widget class="HorizontalLayout" name="device_body_row">' + box("device_body_row", False, 16))
    pw, ph = picture_size()
    w('<item alignment="Qt::AlignTop"><widget class="SelectPanel" name="SelectPanel">'
      + fixed(pw, ph) + prop("style", "device_body"))
    w(box("select_panel", False, 0))
    zone_dots(w)
    key_buttons(w)
    w("</layout></widget></item>")
    w('<item><widget class="TabLayout" name="device_function_switch">')
    w('<widget class="VerticalLayout" name="device_function_switch_page_0">' + box("device_function_switch_page_0", True, 0))
    w('<item><widget class="TabLayout" name="device_key_function_switch">')
    w('<widget class="VerticalLayout" name="device_key_function_switch_page_0">'
      + box("device_key_function_switch_page_0", True, 0)
      + '<item><widget class="VerticalLayout" name="light_panel_host">'
      + prop("skinfile", "XML\\CustomControlXML\\KeyboardLightControl.xml") + '</widget></item></layout></widget>')
    w(key_page_host("device_key_function_switch_page_1", False))  # the key panel
    w('<widget class="VerticalLayout" name="device_key_function_switch_page_2"/>')
    w("</widget></item></layout></widget>")
    # Page 1: the Macros page; page 2 (recoil patterns) is the mouse's alone.
    w('<widget class="VerticalLayout" name="device_function_switch_page_1">'
      + box("device_function_switch_page_1", True, 0)
      + '<item><widget class="VerticalLayout" name="macro_panel_host">'
      # The page asks for no width of its own, so that the other pages keep the window at its
      # base width; the device hides the keyboard picture while it is shown.
      + '<property name="sizePolicy"><sizepolicy hsizetype="Ignored" vsizetype="Preferred">'
      + '<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>'
      + prop("skinfile", "XML\\CustomControlXML\\MacroControl.xml") + '</widget></item></layout></widget>')
    w('<widget class="VerticalLayout" name="device_function_switch_page_2"/>')
    settings_page(w)
    w("</widget></item>")
    w("</layout></widget></item>")
    w("</layout></widget>")
    w("<customwidgets>")
    for cls, extends, container in CUSTOM:
        c = "<container>1</container>" if container else ""
        w(f"<customwidget><class>{cls}</class><extends>{extends}</extends>{c}</customwidget>")
    w("</customwidgets>")
    w("</ui>")
    return "\n".join(out) + "\n"


def main():
    keys = [k[0] for k in KEYS]
    assert len(keys) == len(set(keys)), "a logical key placed twice"
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(page())


if __name__ == "__main__":
    main()
