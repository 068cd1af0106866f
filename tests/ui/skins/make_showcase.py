#!/usr/bin/env python3
"""Writes showcase.ui: one window with every control class of the toolkit and of the program
(about 300 controls), for the style sheet's screenshot, the end-to-end test and the build
benchmark. Run it again after changing it: python3 make_showcase.py > showcase.ui"""

from xml.sax.saxutils import escape

EXTENDS = {
    "VerticalLayout": ("QWidget", True), "HorizontalLayout": ("QWidget", True),
    "Container": ("QWidget", True), "TabLayout": ("QStackedWidget", True),
    "SelectPanel": ("QWidget", True), "List": ("QScrollArea", True),
    "ListContainerElement": ("QWidget", True), "ComboEditContainerElement": ("QWidget", True),
    "UpdateInfoListItemUI": ("QWidget", True),
    "Control": ("QWidget", False), "Label": ("QLabel", False), "Text": ("QLabel", False),
    "ListLabelElement": ("QLabel", False), "Button": ("QPushButton", False),
    "Option": ("QPushButton", False), "CheckBox": ("QPushButton", False),
    "DeviceKeyButton": ("QPushButton", False), "HandImgButton": ("QPushButton", False),
    "HandImgSelectButton": ("QPushButton", False), "RedioMacroButton": ("QPushButton", False),
    "Edit": ("QLineEdit", False), "RichEdit": ("QPlainTextEdit", False),
    "Combo": ("QComboBox", False), "Slider": ("QSlider", False),
    "Progress": ("QProgressBar", False), "CircleProgress": ("QProgressBar", False),
    "ColorPalette": ("QWidget", False), "Wnd": ("QWidget", False), "ChartView": ("QWidget", False),
}
used = set()
counter = {}


def auto_name(cls):
    counter[cls] = counter.get(cls, 0) + 1
    return f"{cls.lower()}_{counter[cls]}"


def W(cls, name=None, text=None, w=None, h=None, items=None, children=None, layout=True, **attrs):
    """One widget; attrs become dynamic properties (control attributes)."""
    used.add(cls)
    name = name or auto_name(cls)
    out = [f'<widget class="{cls}" name="{name}">']
    if text is not None:
        prop = "plainText" if cls == "RichEdit" else "text"
        out.append(f'<property name="{prop}"><string>{escape(text)}</string></property>')
    if w is not None or h is not None:
        mw, mh = (w or 0), (h or 0)
        xw, xh = (w or 16777215), (h or 16777215)
        out.append(f'<property name="minimumSize"><size><width>{mw}</width><height>{mh}</height></size></property>')
        out.append(f'<property name="maximumSize"><size><width>{xw}</width><height>{xh}</height></size></property>')
    for key, value in attrs.items():
        if isinstance(value, bool):
            out.append(f'<property name="{key}" stdset="0"><bool>{"true" if value else "false"}</bool></property>')
        else:
            out.append(f'<property name="{key}" stdset="0"><string>{escape(str(value))}</string></property>')
    for item in items or []:
        out.append(f'<item><property name="text"><string>{escape(item)}</string></property></item>')
    kids = children or []
    if kids and cls in ("TabLayout",):
        out.extend(kids)
    elif kids:
        box = "QHBoxLayout" if cls in ("HorizontalLayout", "ListContainerElement", "UpdateInfoListItemUI") else "QVBoxLayout"
        if cls == "List":
            used.add("Container")
            out.append('<widget class="Container" name="list_content"><layout class="QVBoxLayout" name="'
                       + name + '_rows">')
            out.extend(f"<item>{k}</item>" for k in kids)
            out.append('<item><spacer name="' + name + '_end"><property name="orientation"><enum>Qt::Vertical</enum>'
                       '</property></spacer></item></layout></widget>')
        else:
            out.append(f'<layout class="{box}" name="{name}_box">')
            out.extend(f"<item>{k}</item>" for k in kids)
            out.append("</layout>")
    out.append("</widget>")
    return "".join(out)


def H(*kids, **kw):
    return W("HorizontalLayout", children=list(kids), **kw)


def V(*kids, **kw):
    return W("VerticalLayout", children=list(kids), **kw)


def spacer(w=None, h=None):
    return W("Control", w=w, h=h)


def panel(title, *kids, **kw):
    return V(W("Label", text=title, style="heading", h=22), *kids, style="panel", inset="14,12,14,14",
             childpadding=8, **kw)


# ---- title bar
title_bar = H(
    W("Control", name="logo", w=22, h=22, bkimage="images/common/tray.svg"),
    spacer(w=10),
    W("Label", name="title", text="WHZ04 Gear Center", style="title"),
    spacer(),
    W("Button", name="settingbtn", style="title_settings", tooltip="Settings", w=40, h=32),
    W("Button", name="minbtn", style="title_min", tooltip="Minimise", w=40, h=32),
    W("Button", name="closebtn", style="title_close", tooltip="Close", w=40, h=32),
    name="title_bar", style="title_bar", h=44, inset="14,0,6,0", childpadding=2)

# ---- left column: devices, profiles
devices = [("Keyboard", "keyboard", 463, 150), ("Mouse", "mouse", 160, 240), ("Mouse pad", "mousepad", 320, 200),
           ("Headset", "headset", 220, 220)]


def fit(width, height, box_w, box_h, left, top):
    """dest='l,t,r,b' of a picture fitted into a box, keeping its proportions."""
    scale = min(box_w / width, box_h / height)
    w, h = round(width * scale), round(height * scale)
    x, y = left + (box_w - w) // 2, top + (box_h - h) // 2
    return f"{x},{y},{x + w},{y + h}"


selector = [W("Option", name=f"device_item_{i}", text=label, style="selector_item", group="device",
              selected=(i == 0), enabled=(i != 3), h=56,
              foreimage=f"file='images/common/{pic}.svg' dest='{fit(pw, ph, 44, 40, 10, 8)}'")
            for i, (label, pic, pw, ph) in enumerate(devices)]
profiles = W("List", name="profile_list",
             children=[W("ListLabelElement", name=f"profile_{i}", text=t, h=28)
                       for i, t in enumerate(["Default", "FPS – low DPI", "MOBA", "Office", "Racing", "Night"])])
tools = H(*[W("Button", name=f"profile_{t}_btn", style=f"tool_{t}", tooltip=t.title(), w=30, h=30)
            for t in ["add", "copy", "rename", "delete", "import", "export", "reset"]], spacer(), childpadding=2, h=32)
left = V(panel("Devices", *selector), panel("Profiles", W("Combo", name="device_profile_combo",
                                                          items=["Default", "FPS – low DPI", "MOBA"]),
                                            profiles, tools),
         name="left_column", w=250, childpadding=12)

# ---- function tabs with their pages
tab_names = ["Lighting", "Keys", "Performance", "Macros", "Settings"]
tabs = H(*[W("Option", name=f"func_tab_{i}", text=t, style="function_tab", group="func", selected=(i == 0),
             bindtablayoutname="func_pages", bindtabindex=str(i)) for i, t in enumerate(tab_names)],
         spacer(), W("Label", text="Firmware 1.02", style="hint"), h=40, childpadding=4)
pages = W("TabLayout", name="func_pages", children=[
    H(W("Label", text=f"{t}: choose a key on the picture, then its function.", style="hint"), name=f"page_{i}")
    for i, t in enumerate(tab_names)])

# ---- keyboard picture with key buttons
U, GAP = 30, 4
rows = [
    [(0, 1, "Esc")] + [(2 + i, 1, f"F{i + 1}") for i in range(4)] + [(6.5 + i, 1, f"F{i + 5}") for i in range(4)]
    + [(11 + i, 1, f"F{i + 9}") for i in range(4)] + [(15.25, 1, "Prt"), (16.25, 1, "Scr"), (17.25, 1, "Pau")],
    [(i, 1, k) for i, k in enumerate("`1234567890-=")] + [(13, 2, "Back")] + [(15.25, 1, "Ins"), (16.25, 1, "Hm"), (17.25, 1, "PgU")],
    [(0, 1.5, "Tab")] + [(1.5 + i, 1, k) for i, k in enumerate("QWERTYUIOP[]")] + [(13.5, 1.5, "\\")]
    + [(15.25, 1, "Del"), (16.25, 1, "End"), (17.25, 1, "PgD")],
    [(0, 1.75, "Caps")] + [(1.75 + i, 1, k) for i, k in enumerate("ASDFGHJKL;'")] + [(12.75, 2.25, "Enter")],
    [(0, 2.25, "Shift")] + [(2.25 + i, 1, k) for i, k in enumerate("ZXCVBNM,./")] + [(12.25, 2.75, "Shift"), (16.25, 1, "↑")],
    [(0, 1.25, "Ctrl"), (1.25, 1.25, "Win"), (2.5, 1.25, "Alt"), (3.75, 6.25, ""), (10, 1.25, "Alt"),
     (11.25, 1.25, "Fn"), (12.5, 1.25, "Menu"), (13.75, 1.25, "Ctrl"), (15.25, 1, "←"), (16.25, 1, "↓"), (17.25, 1, "→")],
]
key_rows = []
index = 0
for r, keys in enumerate(rows):
    kids, at = [], 0.0
    for x, w, label in keys:
        if x > at + 0.01:
            kids.append(spacer(w=round((x - at) * U) - GAP))
        kids.append(W("DeviceKeyButton", name=f"key_{index}", text=label, w=round(w * U) - GAP, h=U - GAP,
                      lightimage="file='images/common/key_light.svg'"))
        index += 1
        at = x + w
    kids.append(spacer())
    key_rows.append(H(*kids, h=U - GAP, childpadding=GAP))
    if r == 0:
        key_rows.append(spacer(h=8))
keyboard = W("SelectPanel", name="key_panel", style="device_body", inset="16,14,16,14", childpadding=GAP,
             children=[spacer()] + key_rows + [spacer()])
pictures = V(*[H(W("Control", name=f"picture_{pic}", w=64, h=46,
                   bkimage=f"file='images/common/{pic}.svg' dest='{fit(pw, ph, 64, 46, 0, 0)}'"),
                 W("Label", text=label), spacer(), childpadding=10, h=48) for label, pic, pw, ph in devices],
             spacer(), childpadding=6, w=180)
device_row = H(keyboard, pictures, childpadding=12)

# ---- lighting panel
colors = ["#FF3B3B", "#FF9F1C", "#FFE14D", "#3DDC84", "#1F9CFF", "#7A5CFF", "#FFFFFF"]
lighting = panel(
    "Lighting",
    H(W("Label", text="Effect", w=80), W("Combo", name="light_mode_combo",
                                          items=["Static", "Breathing", "Wave", "Reactive", "Spectrum", "Off"]), childpadding=8),
    H(W("Label", text="Brightness", w=80), W("Slider", name="light_bright_slider", min="0", max="4", value="3"),
      W("Label", text="3", style="value", w=20), childpadding=8),
    H(W("Label", text="Speed", w=80), W("Slider", name="light_speed_slider", min="0", max="4", value="1"),
      W("Label", text="1", style="value", w=20), childpadding=8),
    H(W("Label", text="Direction", w=80), W("Option", name="dir_left", text="← Left", style="segment", group="dir", selected=True),
      W("Option", name="dir_right", text="Right →", style="segment", group="dir"), spacer(), childpadding=6),
    H(*[W("Option", name=f"color_option_{i}", w=26, h=26, group="colors", selected=(i == 4), bkcolor="#FF" + c[1:])
        for i, c in enumerate(colors)], spacer(), childpadding=6),
    W("ColorPalette", name="light_palette", h=120),
    H(W("CheckBox", name="light_sync_check", text="Same effect on every device", selected=True), spacer()),
    W("CheckBox", name="light_off_check", text="Lights off while idle"),
    spacer())

# ---- performance panel
stage_rows = []
for i, (dpi, on) in enumerate([(400, False), (800, True), (1600, False), (3200, False), (6400, False)]):
    stage_rows.append(H(
        W("CheckBox", name=f"DPI_check_{i}", selected=(i < 4), w=22),
        W("Option", name=f"DPI_stage_{i}", text=str(i + 1), style="segment", group="stage", selected=on, w=30),
        W("Slider", name=f"DPI_slider_{i}", min="100", max="12000", value=str(dpi), step="100", enabled=(i < 4)),
        W("Edit", name=f"DPI_edit_{i}", text=str(dpi), w=64, numberonly=True, range="100,12000", enabled=(i < 4)),
        childpadding=8))
performance = panel(
    "Performance",
    *stage_rows,
    W("Label", text="Polling rate", style="hint"),
    H(*[W("Option", name=f"rate_option_{i}", text=f"{r} Hz", style="segment", group="rate", selected=(r == 1000))
        for i, r in enumerate([125, 250, 500, 1000])], spacer(), childpadding=6),
    H(W("Label", text="Scan delay", w=80), W("Combo", name="scan_delay_combo", items=["1 ms", "2 ms", "4 ms", "8 ms"]),
      childpadding=8),
    H(W("Label", text="Win lock", w=80), W("Combo", name="winlock_combo", items=["Off", "On"], enabled=False),
      childpadding=8),
    H(W("Label", text="Pointer", w=80), W("Slider", name="pointer_slider", min="1", max="20", value="10", enabled=False),
      childpadding=8),
    spacer())

# ---- controls panel: every other kind and state
controls = panel(
    "Controls",
    H(W("Button", name="save_btn", text="Save", style="primary", w=90),
      W("Button", name="cancel_btn", text="Cancel", style="secondary", w=90),
      W("Button", name="plain_btn", text="Apply", w=80), spacer(), childpadding=8),
    H(W("Button", name="delete_btn", text="Delete", style="danger", w=90),
      W("Button", name="primary_off_btn", text="Download", style="primary", enabled=False, w=100),
      W("Button", name="plain_off_btn", text="Off", enabled=False, w=60), spacer(), childpadding=8),
    H(W("Edit", name="name_edit", text="My profile"), W("Edit", name="number_edit", text="250", numberonly=True,
                                                         range="0,65535", w=70), childpadding=8),
    H(W("Edit", name="readonly_edit", text="Read only", readonly=True),
      W("Edit", name="disabled_edit", text="Disabled", enabled=False), childpadding=8),
    W("RichEdit", name="note_edit", text="Notes for this profile.\nA second line.", h=54),
    H(W("CheckBox", name="check_on", text="On", selected=True), W("CheckBox", name="check_off", text="Off"),
      W("CheckBox", name="check_disabled", text="Disabled", enabled=False),
      W("CheckBox", name="check_disabled_on", text="Locked", selected=True, enabled=False), spacer(), childpadding=10),
    H(W("RedioMacroButton", name="macro_mode_0", text="Once", style="segment", group="mode", selected=True),
      W("RedioMacroButton", name="macro_mode_1", text="Repeat", style="segment", group="mode"),
      W("RedioMacroButton", name="macro_mode_2", text="While held", style="segment", group="mode"), spacer(), childpadding=6),
    W("Progress", name="download_progress", min="0", max="100", value="64", h=8),
    W("Progress", name="text_progress", min="0", max="100", value="40", h=18),
    W("Progress", name="off_progress", min="0", max="100", value="70", h=8, enabled=False),
    H(W("CircleProgress", name="ring_progress", min="0", max="100", value="72", w=64, h=64, bkcolor="#FF2A2F39",
        forecolor="#FF1F9CFF", innercolor="#FF15171D"),
      W("CircleProgress", name="ring_full", min="0", max="100", value="100", w=64, h=64, bkcolor="#FF2A2F39",
        forecolor="#FF1F9CFF"),
      W("Text", text="Battery and download rings; the centre is the control's own disc."),
      childpadding=10, h=66),
    spacer())

# ---- lists: macro actions, update rows
actions = [("Ctrl", "↓ down", "50", "macro_label_keyboard_style", "macro_label_down_style"),
           ("A", "↓ down", "32", "macro_label_keyboard_style", "macro_label_down_style"),
           ("A", "↑ up", "48", "macro_label_keyboard_style", "macro_label_up_style"),
           ("Left button", "↓ down", "120", "macro_label_mouse_style", "macro_label_down_style"),
           ("Left button", "↑ up", "16", "macro_label_mouse_style", "macro_label_up_style"),
           ("Ctrl", "↑ up", "0", "macro_label_keyboard_style", "macro_label_up_style")]
macro_rows = [W("ListContainerElement", name=f"macro_row_{i}", h=30, inset="8,3,8,3", childpadding=8, children=[
    W("Label", name="macro_action", text=a, style=s1), W("Label", name="macro_dir", text=d, style=s2, w=56),
    W("Edit", name="macro_delay", text=delay, style="macro_label_text_style", w=72, h=24, maxchar="6",
      numberonly=True, range="0,65535")]) for i, (a, d, delay, s1, s2) in enumerate(actions)]
macro_list = W("List", name="macro_action_list", children=macro_rows)
combo_edit = W("List", name="combo_edit_list", children=[
    W("ComboEditContainerElement", name=f"combo_edit_{i}") for i in range(4)])
update_rows = [W("UpdateInfoListItemUI", name=f"update_item_{i}", h=34, inset="8,4,8,4", childpadding=8, children=[
    W("CheckBox", name=f"update_check_{i}", selected=(i == 0), w=22),
    W("Label", text=n, w=120), W("Label", text=v, style="value")])
    for i, (n, v) in enumerate([("Application", "1.0.3"), ("Keyboard", "1.05"), ("Mouse", "2.11")])]
update_list = W("List", name="device_update_list_info", children=update_rows)
lists = H(panel("Macro", H(W("Edit", name="macro_name_edit", text="Burst"), W("Button", name="macro_btn_starredio",
                                                                              text="Record", style="primary", w=80),
                           childpadding=8), macro_list),
          panel("Recorded", combo_edit,
                H(W("HandImgButton", name="hand_button", w=120, h=56, handimage="images/common/mousepad.svg",
                    tooltip="Picture button"),
                  W("HandImgSelectButton", name="hand_view", h=56, handimage="images/common/keyboard.svg",
                    cursor="hand", tooltip="Drag to pan"), childpadding=8)),
          panel("Updates", update_list, H(spacer(), W("Button", name="update_btn", text="Update", style="primary",
                                                      w=90))),
          childpadding=12, h=230)

main = V(tabs, pages, device_row, H(lighting, performance, controls, childpadding=12), lists,
         W("Wnd", name="native_host", w=1, h=1), W("ChartView", name="chart", w=1, h=1),
         name="main_column", childpadding=12)
root = V(title_bar, H(left, main, inset="12,12,12,12", childpadding=12), name="root")

# One widget per line keeps the file readable in a diff; texts stay as they are.
root = root.replace("><widget", ">\n<widget").replace("<item><widget", "<item>\n<widget")
print('<?xml version="1.0" encoding="UTF-8"?>')
print('<ui version="4.0">')
print(' <class>root</class>')
print(root.replace('<widget class="VerticalLayout" name="root">',
                   '<widget class="VerticalLayout" name="root"><property name="geometry"><rect><x>0</x><y>0</y>'
                   '<width>1360</width><height>1040</height></rect></property>', 1))
print(' <customwidgets>')
for cls in sorted(used):
    base, container = EXTENDS[cls]
    print(f'  <customwidget><class>{cls}</class><extends>{base}</extends>'
          + ('<container>1</container>' if container else '') + '</customwidget>')
print(' </customwidgets>')
print('</ui>')
