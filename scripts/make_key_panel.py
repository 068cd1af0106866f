#!/usr/bin/env python3
"""Writes the key assignment panel's skin (Qt Designer .ui) into resources/skin/XML/CustomControlXML:

  KeySetControl.ui   the panel "KeySetControlItem": the function combo, one page of
                     "function_switch_tablayout" per function id (0..11), the buttons

and puts the panel on the Keys page of the mouse (page 1 of "device_key_function_switch" in
DeviceXml/mousedevice.ui, with the key information list "device_setkeyinfo_list" beside it).
The keyboard's page is written by make_keyboard_page.py, which takes the host from here.

The order of every combo's items is the order of its row table in src/devices/keys/key_tables.cpp;
the texts are language keys. Run it after changing the layout: scripts/make_key_panel.py
"""
import os
import xml.etree.ElementTree as ET

from skin_ui import box, fixed, height, margins, prop, width

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "..", "resources", "skin", "XML")
PANEL = os.path.join(SKIN, "CustomControlXML", "KeySetControl.ui")
MOUSE_PAGE = os.path.join(SKIN, "DeviceXml", "mousedevice.ui")

FUNCTIONS = [f"keyset_function_{n}" for n in range(12)]
MOUSE_BUTTONS = ["mouse_key_left", "mouse_key_middle", "mouse_key_right", "mouse_key_forward", "mouse_key_back"]
DPI = ["mouse_key_DPI_add", "mouse_key_DPI_sub", "mouse_key_DPI_loop"]
SYSTEM = ["system_power", "system_sleep", "system_wake_up"]
MEDIA = ["media_text", "media_play", "media_stop", "media_prev", "media_next", "media_vol_sub", "media_vol_add",
         "media_mute", "web_text", "web_refresh", "wed_stop", "wed_back", "wed_forward", "wed_favorite",
         "web_search", "media_mypc", "media_calc", "media_mail"]
COMBINATIONS = ["combokey_ctrl_o", "combokey_ctrl_n", "combokey_ctrl_z", "combokey_ctrl_s", "combokey_ctrl_c",
                "combokey_ctrl_x", "combokey_ctrl_v", "combokey_ctrl_f", "combokey_ctrl_a", "combokey_ctrl_minus",
                "combokey_ctrl_equals"]
SWING_DIRECTIONS = ["keyset_swing_left", "keyset_swing_right"]
WHEEL_DIRECTIONS = ["keyset_wheel_up", "keyset_wheel_down"]
PLAY_MODES = ["keyset_play_mode_0", "keyset_play_mode_1", "keyset_play_mode_2", "keyset_play_mode_3",
              "keyset_play_repeat"]
GUNS = ["gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"]
MODIFIERS = ["keyset_modifier_none", "keyset_modifier_ctrl", "keyset_modifier_shift", "keyset_modifier_alt",
             "keyset_modifier_win"]

CUSTOM = [("KeySetControl", "QWidget", 1), ("HorizontalLayout", "QWidget", 1), ("VerticalLayout", "QWidget", 1),
          ("TabLayout", "QStackedWidget", 1), ("Label", "QLabel", 0), ("Button", "QPushButton", 0),
          ("Option", "QPushButton", 0), ("Combo", "QComboBox", 0), ("Edit", "QLineEdit", 0)]

CAPTION_WIDTH = 110
ROW = 30
PAGE_HEIGHT = 4 * ROW + 3 * 8 + 8
KEY_LIST_HEIGHT = 10 * 25 + 4  # the mouse's ten logical keys


class Ui:
    def __init__(self):
        self.lines = []

    def w(self, text):
        self.lines.append(text)

    def open(self, cls, name, vertical, spacing, *props, item=True, m=0):
        self.w(("<item>" if item else "") + f'<widget class="{cls}" name="{name}">{"".join(props)}'
               + box(name, vertical, spacing, m))

    def close(self, item=True):
        self.w("</layout></widget>" + ("</item>" if item else ""))

    def leaf(self, cls, name, *props):
        self.w(f'<item><widget class="{cls}" name="{name}">{"".join(props)}</widget></item>')

    def spacer(self, name, vertical=False):
        orient = "Qt::Vertical" if vertical else "Qt::Horizontal"
        self.w(f'<item><spacer name="{name}"><property name="orientation"><enum>{orient}</enum></property>'
               "</spacer></item>")

    def text(self, cls, name, key, *props):
        self.leaf(cls, name, prop("text", key, False), prop("restext", True), *props)

    def combo(self, name, keys, *props):
        items = "".join(f'<item><property name="text"><string>{k}</string></property></item>' for k in keys)
        self.w(f'<item><widget class="Combo" name="{name}">{height(ROW)}{prop("itemrestext", True)}'
               f'{"".join(props)}{items}</widget></item>')

    def row(self, name, caption_key, body):
        """A caption and its control on one line."""
        self.open("HorizontalLayout", name, False, 10, height(ROW))
        self.text("Label", name + "_caption", caption_key, width(CAPTION_WIDTH), prop("style", "hint"))
        body()
        self.close()

    def number(self, name, caption_key, maxchar, hint_key=None):
        def body():
            self.leaf("Edit", name, fixed(70, ROW), prop("maxchar", str(maxchar)), prop("numberonly", True))
            if hint_key:
                self.text("Label", name + "_hint", hint_key, prop("style", "hint"))
            self.spacer(name + "_spacer")
        self.row(name + "_row", caption_key, body)


def page(ui, n, fill):
    name = f"function_page_{n}"
    ui.w(f'<widget class="VerticalLayout" name="{name}">' + box(name, True, 8))
    fill(ui)
    ui.spacer(name + "_spacer", vertical=True)
    ui.w("</layout></widget>")


def motion(prefix, directions, hint_high, hint_low):
    def fill(ui):
        ui.row(f"keyset_{prefix}_direction_row", "keyset_direction_text",
               lambda: ui.combo(f"keyset_{prefix}_combo", directions))
        ui.number(f"keyset_{prefix}_num_edit", "keyset_count_text", 3, "keyset_count_hint")
        ui.number(f"keyset_{prefix}_delay_edit", hint_high, 2, "keyset_nibble_hint")
        ui.number(f"keyset_{prefix}_speed_edit", hint_low, 2, "keyset_nibble_hint")
    return fill


def combo_page(name, caption_key, keys):
    def fill(ui):
        ui.row(name + "_row", caption_key, lambda: ui.combo(name, keys))
    return fill


def default_page(ui):
    ui.text("Label", "keyset_default_hint", "keyset_default_hint_text", prop("style", "hint"), prop("wordbreak", True))


def fire_page(ui):
    ui.number("keyset_mousefire_interval_edit", "keyset_fire_interval_text", 3, "keyset_byte_hint")
    ui.number("keyset_mousefire_num_edit", "keyset_fire_count_text", 3, "keyset_byte_hint")


def key_page(ui):
    def key_edit():
        ui.leaf("Edit", "keyset_keyboard_text_edit", height(ROW), prop("readonly", True),
                prop("tooltip", "keyset_capture_tip"))
    ui.row("keyset_key_row", "keyset_key_text", key_edit)
    ui.text("Label", "keyset_capture_hint", "keyset_capture_tip", prop("style", "hint"), prop("wordbreak", True))
    ui.open("HorizontalLayout", "keyset_modifier_row", False, 6, height(ROW))
    ui.text("Label", "keyset_modifier_caption", "keyset_modifier_text", width(CAPTION_WIDTH), prop("style", "hint"))
    for n, key in enumerate(MODIFIERS):
        ui.text("Option", f"key_ComBox_check_{n}", key, prop("style", "segment"), prop("group", "keyset_modifier"))
    ui.spacer("keyset_modifier_spacer")
    ui.close()


def macro_page(ui):
    ui.row("keyset_macro_row", "keyset_macro_text", lambda: ui.w(
        f'<item><widget class="Combo" name="keyset_macro_combo">{height(ROW)}</widget></item>'))
    ui.row("keyset_macro_over_row", "keyset_play_mode_text", lambda: ui.combo("keyset_macro_over_combo", PLAY_MODES))
    ui.open("HorizontalLayout", "keyset_macro_cycle_layout", False, 10, height(ROW), prop("hidden", True))
    ui.text("Label", "keyset_macro_cycle_caption", "keyset_repeat_text", width(CAPTION_WIDTH), prop("style", "hint"))
    ui.leaf("Edit", "keyset_macro_cycle_edit", fixed(70, ROW), prop("maxchar", "3"), prop("numberonly", True))
    ui.text("Label", "keyset_macro_cycle_hint", "keyset_byte_hint", prop("style", "hint"))
    ui.spacer("keyset_macro_cycle_spacer")
    ui.close()
    ui.text("Label", "keyset_macro_note", "keyset_macro_note_text", prop("style", "hint"), prop("wordbreak", True))


PAGES = [
    default_page,
    combo_page("keyset_mousekey_combo", "keyset_button_text", MOUSE_BUTTONS),
    motion("mouseswing", SWING_DIRECTIONS, "keyset_swing_delay_text", "keyset_swing_speed_text"),
    motion("mousewheel", WHEEL_DIRECTIONS, "keyset_wheel_delay_text", "keyset_wheel_speed_text"),
    combo_page("keyset_mousedpi_combo", "keyset_dpi_text", DPI),
    fire_page,
    key_page,
    combo_page("keyset_media_combo", "keyset_media_text", MEDIA),
    combo_page("keyset_system_combo", "keyset_system_text", SYSTEM),
    macro_page,
    combo_page("keyset_gunkey_combo", "keyset_gun_text", GUNS),
    combo_page("keyset_combokey_combo", "keyset_shortcut_text", COMBINATIONS),
]


def panel():
    ui = Ui()
    ui.w('<?xml version="1.0" encoding="UTF-8"?>')
    ui.w("<!-- The key assignment panel of the mouse and keyboard pages. Written by scripts/make_key_panel.py. -->")
    ui.w('<ui version="4.0">')
    ui.w("<class>key_set_control</class>")
    ui.open("KeySetControl", "KeySetControlItem", True, 10,
            '<property name="geometry"><rect><x>0</x><y>0</y><width>470</width><height>420</height></rect></property>',
            item=False)
    ui.text("Label", "keyset_title", "keyset_title_text", prop("style", "heading"))
    ui.text("Label", "keyset_select_hint", "keyset_select_hint_text", prop("style", "hint"), prop("wordbreak", True))
    ui.open("VerticalLayout", "keyset_layout", True, 10, prop("hidden", True))
    ui.row("keyset_function_row", "keyset_function_text", lambda: ui.combo(
        "keyset_function_combo", FUNCTIONS, prop("itemuserdata", "|".join(str(n) for n in range(12)))))
    # As tall as the tallest page (swing and wheel: four rows), so the buttons sit under it.
    ui.w('<item><widget class="TabLayout" name="function_switch_tablayout">' + height(PAGE_HEIGHT))
    for n, fill in enumerate(PAGES):
        page(ui, n, fill)
    ui.w("</widget></item>")
    ui.open("HorizontalLayout", "keyset_button_row", False, 10, height(32))
    ui.text("Button", "key_butt_keysave", "keyset_apply_text", prop("style", "secondary"), prop("enabled", False))
    ui.text("Button", "key_butt_keydefalut", "keyset_default_text", prop("style", "secondary"))
    ui.text("Button", "key_butt_keycancel", "keyset_cancel_text", prop("style", "secondary"), prop("enabled", False))
    ui.spacer("keyset_button_spacer")
    ui.text("Button", "key_butt_prosave", "keyset_write_text", prop("style", "primary"), prop("enabled", False),
            prop("tooltip", "keyset_write_tip"))
    ui.close()
    ui.close()
    ui.leaf("Label", "text_test", prop("hidden", True))
    ui.spacer("keyset_bottom_spacer", vertical=True)
    ui.close(item=False)
    ui.w("<customwidgets>")
    for cls, extends, container in CUSTOM:
        c = "<container>1</container>" if container else ""
        ui.w(f"<customwidget><class>{cls}</class><extends>{extends}</extends>{c}</customwidget>")
    ui.w("</customwidgets>")
    ui.w("</ui>")
    return "\n".join(ui.lines) + "\n"


def key_page_host(page_name, with_list):
    """The Keys page of a device's key function tab layout: the panel (and the mouse's list)."""
    inner = ('<item><widget class="VerticalLayout" name="key_panel_host">'
             + prop("skinfile", "XML\\CustomControlXML\\KeySetControl.xml") + "</widget></item>")
    if with_list:
        inner = ('<item><widget class="HorizontalLayout" name="key_page_row">' + box("key_page_row", False, 16)
                 + inner
                 + '<item><widget class="VerticalLayout" name="key_info_column">' + width(300)
                 + box("key_info_column", True, 6)
                 + '<item><widget class="Label" name="key_info_title">' + prop("text", "key_info_title_text", False)
                 + prop("restext", True) + prop("style", "heading") + "</widget></item>"
                 + '<item><widget class="List" name="device_setkeyinfo_list">' + height(KEY_LIST_HEIGHT)
                 + prop("style", "panel") + "</widget></item>"
                 + '<item><spacer name="key_info_spacer"><property name="orientation"><enum>Qt::Vertical</enum>'
                 + "</property></spacer></item></layout></widget></item></layout></widget></item>")
    return f'<widget class="VerticalLayout" name="{page_name}">' + box(page_name, True, 0) + inner + "</layout></widget>"


def place_on_mouse_page():
    """The mouse page's key function tab layout goes inside function page 0 (as on the other
    pages): its page 0 holds the lighting panel, page 1 the key panel and the key list."""
    with open(MOUSE_PAGE, encoding="utf-8") as f:
        original = f.read()
    head = original[:original.index("<ui ")]  # the declaration and the page's comment
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    tree = ET.parse(MOUSE_PAGE, parser)
    root = tree.getroot()
    widgets = {w.get("name"): w for w in root.iter("widget")}
    parents = {child: parent for parent in root.iter() for child in parent}
    key_switch = widgets["device_key_function_switch"]
    key_item = parents[key_switch]
    function_page = widgets["device_function_switch_page_0"].find("layout")
    if parents[key_item] is not function_page:
        parents[key_item].remove(key_item)
        light_item = parents[widgets["Light_seting_layout"]]
        function_page.remove(light_item)
        function_page.append(key_item)
        pages = key_switch.findall("widget")
        key_switch.remove(pages[0])
        light_page = ET.fromstring('<widget class="VerticalLayout" name="device_key_function_switch_page_0">'
                                   + box("device_key_function_switch_page_0", True, 0) + "</layout></widget>")
        light_page.find("layout").append(light_item)
        key_switch.insert(0, light_page)
    pages = key_switch.findall("widget")
    index = list(key_switch).index(pages[1])
    key_switch.remove(pages[1])
    key_switch.insert(index, ET.fromstring(key_page_host("device_key_function_switch_page_1", True)))
    custom = root.find("customwidgets")
    if not any(c.findtext("class") == "List" for c in custom):
        custom.append(ET.fromstring("<customwidget><class>List</class><extends>QScrollArea</extends>"
                                    "<container>1</container></customwidget>"))
    with open(MOUSE_PAGE, "w", encoding="utf-8") as f:
        f.write(head + ET.tostring(root, encoding="unicode") + "\n")


def main():
    with open(PANEL, "w", encoding="utf-8") as f:
        f.write(panel())
    place_on_mouse_page()


if __name__ == "__main__":
    main()
