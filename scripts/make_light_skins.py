#!/usr/bin/env python3
"""Writes the lighting panel's skins (Qt Designer .ui files) into resources/skin/XML/CustomControlXML:

  LightControl.ui          the panel of the mouse, the mouse pad and the headset
  KeyboardLightControl.ui  the keyboard's: three tabs (main, logo "LightTab1_", strip
                           "LightTab2_"), the main tab with the custom-group and zone-mode combos

Both are ordinary Designer files; this script keeps the three keyboard tabs and the plain panel
in step. Run it after changing the layout: scripts/make_light_skins.py
"""
import os

from skin_ui import fixed, height, margins, prop, width


HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "skin", "XML", "CustomControlXML")

# Preset colours of the "color_option_" N buttons (N from 1).
PRESETS = ["#FFFF0000", "#FFFF8000", "#FFFFFF00", "#FF00FF00", "#FF00FFFF",
           "#FF0000FF", "#FF8000FF", "#FFFFFFFF"]

CUSTOM_CLASSES = [
    ("LightControl", "QWidget", True), ("HorizontalLayout", "QWidget", True),
    ("VerticalLayout", "QWidget", True), ("TabLayout", "QStackedWidget", True),
    ("Label", "QLabel", False), ("Button", "QPushButton", False),
    ("Option", "QPushButton", False), ("CheckBox", "QPushButton", False),
    ("Combo", "QComboBox", False), ("Slider", "QSlider", False), ("Edit", "QLineEdit", False),
    ("ColorPalette", "QWidget", False),
]


class Skin:
    def __init__(self):
        self.lines = []

    def w(self, text):
        self.lines.append(text)

    def leaf(self, cls, name, *props):
        self.w(f'<item><widget class="{cls}" name="{name}">{"".join(props)}</widget></item>')

    def box(self, cls, name, vertical, spacing, *props, item=True, m=0):
        if item:
            self.w("<item>")
        self.w(f'<widget class="{cls}" name="{name}">{"".join(props)}')
        kind = "QVBoxLayout" if vertical else "QHBoxLayout"
        self.w(f'<layout class="{kind}" name="{name}_box">{margins(spacing, m)}')

    def end(self, item=True):
        self.w("</layout></widget>")
        if item:
            self.w("</item>")

    def spacer(self, name, vertical=False):
        orient = "Qt::Vertical" if vertical else "Qt::Horizontal"
        self.w(f'<item><spacer name="{name}"><property name="orientation"><enum>{orient}</enum></property>'
               f'</spacer></item>')


def caption(skin, name, key):
    skin.leaf("Label", name, width(96), prop("text", key, False), prop("restext", True), prop("style", "hint"))


def light_tab(skin, p, keyboard_main=False, logo=False):
    """The controls of one lighting tab; p is the tab's prefix ("" on the plain panel)."""
    skin.box("HorizontalLayout", p + "lighteffect_layout", False, 10, height(30))
    caption(skin, p + "light_mode_caption", "light_mode_text")
    skin.leaf("Combo", p + "light_combo_modeSelect", height(30))
    skin.end()
    if keyboard_main:
        skin.box("HorizontalLayout", "light_combo_ZZCCmodeSelectLayout", False, 10, height(30), prop("hidden", True))
        caption(skin, "light_zone_mode_caption", "light_zone_mode_text")
        skin.leaf("Combo", "light_combo_ZZCCmodeSelect", height(30), prop("itemrestext", True))
        skin.end()
    skin.box("HorizontalLayout", p + "deng_light_layout", False, 10, height(28))
    caption(skin, p + "deng_light_caption", "light_brightness_text")
    skin.leaf("Slider", p + "deng_light_slider", prop("min", 0), prop("max", 4))
    skin.end()
    skin.box("HorizontalLayout", p + "deng_speed_layout", False, 10, height(28))
    caption(skin, p + "deng_speed_caption", "light_speed_text")
    skin.leaf("Slider", p + "deng_speed_slider", prop("min", 0), prop("max", 4))
    skin.end()
    skin.box("HorizontalLayout", p + "deng_fx_layout", False, 8, height(28))
    caption(skin, p + "deng_fx_caption", "light_direction_text")
    for name, key in (("deng_FXL_check", "light_set_right_to_left_text"),
                      ("deng_FXR_check", "light_set_left_to_right_text")):
        skin.leaf("Option", p + name, prop("text", key, False), prop("restext", True), prop("style", "segment"),
                  prop("group", p + "light_direction"))
    skin.spacer(p + "deng_fx_spacer")
    skin.end()
    skin.box("HorizontalLayout", p + "deng_multi_row", False, 10, height(28))
    if keyboard_main:
        skin.box("HorizontalLayout", "deng_7colorselect_layout", False, 0)
    skin.leaf("CheckBox", p + "deng_7color_check", prop("text", "light_multicolour_text", False), prop("restext", True))
    if keyboard_main:
        skin.end()
    if logo:
        skin.leaf("CheckBox", "LightTab1_RGBdeng_check", prop("text", "light_logo_rgb_text", False),
                  prop("restext", True))
    skin.spacer(p + "deng_multi_spacer")
    if p == "":
        skin.leaf("Button", "deng_same_mode", prop("text", "light_same_mode_text", False), prop("restext", True),
                  prop("style", "secondary"), prop("tooltip", "light_same_mode_tip"), prop("hidden", True))
    skin.end()
    skin.box("VerticalLayout", p + "deng_color_layout", True, 8)
    skin.box("HorizontalLayout", p + "deng_preset_row", False, 6, height(26))
    caption(skin, p + "deng_colour_caption", "light_colour_text")
    for n, colour in enumerate(PRESETS, start=1):
        skin.leaf("Button", f"{p}color_option_{n}", fixed(22, 22), prop("bkcolor", colour), prop("style", "colour_swatch"))
    skin.leaf("Button", p + "deng_colordp_btn", fixed(40, 22), prop("style", "colour_current"),
              prop("tooltip", "light_current_colour_tip"))
    skin.spacer(p + "deng_preset_spacer")
    skin.end()
    skin.box("HorizontalLayout", p + "colorpallet_layout", False, 12, height(120))
    skin.leaf("ColorPalette", p + "deng_Color_Pallet", fixed(220, 120))
    skin.box("VerticalLayout", p + "deng_rgb_layout", True, 6, width(90))
    for channel, label in (("R", "R"), ("G", "G"), ("B", "B")):
        skin.box("HorizontalLayout", f"{p}deng_rgb_row_{channel}", False, 6, height(26))
        skin.leaf("Label", f"{p}deng_rgb_label_{channel}", width(14), prop("text", label, False))
        skin.leaf("Edit", f"{p}deng_edit_{channel}", fixed(56, 26), prop("maxchar", "4"))
        skin.end()
    skin.spacer(p + "deng_rgb_spacer", vertical=True)
    skin.end()
    skin.spacer(p + "deng_pallet_spacer")
    skin.end()
    skin.end()
    if keyboard_main:
        skin.box("VerticalLayout", "lightcustom_layout", True, 6, prop("hidden", True))
        skin.box("HorizontalLayout", "light_combo_custommodeSelectLayout", False, 10, height(30))
        caption(skin, "light_custom_group_caption", "light_custom_group_text")
        skin.leaf("Combo", "light_combo_custommodeSelect", height(30), prop("itemrestext", True),
                  prop("tooltip", "light_custom_hint_text"))
        # Every key in the chosen colour, or every key dark; single keys are painted by
        # clicking them on the keyboard picture or by drawing a band around them.
        skin.leaf("Button", "custom_bright_color_btn", height(30), prop("text", "light_custom_fill_text", False),
                  prop("restext", True), prop("tooltip", "light_custom_hint_text"))
        skin.leaf("Button", "custom_off_color_btn", height(30), prop("text", "light_custom_clear_text", False),
                  prop("restext", True))
        skin.end()
        skin.end()
    skin.spacer(p + "deng_bottom_spacer", vertical=True)


def combo_items(lines, name, keys):
    """Adds Designer items to the combo named name (after the skin was written)."""
    items = "".join(f'<item><property name="text"><string>{k}</string></property></item>' for k in keys)
    marker = f'<widget class="Combo" name="{name}">'
    for i, line in enumerate(lines):
        if marker in line:
            lines[i] = line.replace("</widget>", items + "</widget>", 1)


def write(filename, comment, body):
    skin = Skin()
    skin.w('<?xml version="1.0" encoding="UTF-8"?>')
    skin.w(f"<!-- {comment} Written by scripts/make_light_skins.py. -->")
    skin.w('<ui version="4.0">')
    skin.w("<class>light_control</class>")
    skin.box("LightControl", "LightControlItem", True, 10,
             '<property name="geometry"><rect><x>0</x><y>0</y><width>470</width><height>420</height></rect></property>',
             item=False)
    body(skin)
    skin.end(item=False)
    skin.w("<customwidgets>")
    for cls, extends, container in CUSTOM_CLASSES:
        c = "<container>1</container>" if container else ""
        skin.w(f"<customwidget><class>{cls}</class><extends>{extends}</extends>{c}</customwidget>")
    skin.w("</customwidgets>")
    skin.w("</ui>")
    return skin.lines


def plain(skin):
    light_tab(skin, "")


def keyboard(skin):
    # The keyboard page's own names: its settings options choose the lighting tab (the page
    # rebinds its previews and hides the key tab for the zone tabs).
    skin.box("HorizontalLayout", "keyborad_option_layout", False, 10, height(24))
    for n, key in enumerate(("light_tab_main_text", "light_tab_logo_text", "light_tab_strip_text")):
        skin.leaf("Option", f"keyboard_device_seting_option_{n}", prop("text", key, False), prop("restext", True),
                  prop("style", "segment"), prop("group", "light_tabs"), prop("bindtablayoutname", "Light_seting_layout"),
                  prop("bindtabindex", n), *([prop("selected", True)] if n == 0 else []))
    skin.spacer("light_tab_spacer")
    skin.end()
    skin.w('<item><widget class="TabLayout" name="Light_seting_layout">')
    for n, prefix in enumerate(("", "LightTab1_", "LightTab2_")):
        skin.box("VerticalLayout", f"light_tab_page_{n}", True, 10, item=False)
        light_tab(skin, prefix, keyboard_main=(n == 0), logo=(n == 1))
        skin.end(item=False)
    skin.w("</widget></item>")


def main():
    files = {
        "LightControl.ui": write("LightControl.ui", "The lighting panel of the mouse, the mouse pad and the headset.",
                                 plain),
        "KeyboardLightControl.ui": write("KeyboardLightControl.ui",
                                         "The keyboard's lighting panel: main, logo and strip tabs.", keyboard),
    }
    combo_items(files["KeyboardLightControl.ui"], "light_combo_custommodeSelect",
                [f"light_custom_group_{n}" for n in range(1, 6)])
    combo_items(files["KeyboardLightControl.ui"], "light_combo_ZZCCmodeSelect",
                [f"light_zone_mode_{n}" for n in range(0, 4)])
    for name, lines in files.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
