#!/usr/bin/env python3
"""Writes the skins of the Macros and Recoil pages (Qt Designer .ui files):

  XML/CustomControlXML/MacroControl.ui   the macro editor with its recorder (mouse and keyboard)
  XML/CustomControlXML/ShootControl.ui   the mouse's recoil pattern editor
  XML/Menus/macro_action_menu.ui         the menu of an action row

Run it after changing the layout: scripts/make_macro_skins.py
"""
import os

from skin_ui import box, prop, size

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "..", "resources", "skin", "XML")
GUNS = 4
BULLETS = 30
BULLETS_PER_ROW = 10
MAX_DELAY = 65535
MAX_DISTANCE = 255

CLASSES = [("MacroControl", "QWidget", 1), ("ShootControl", "QWidget", 1),
           ("HorizontalLayout", "QWidget", 1), ("VerticalLayout", "QWidget", 1),
           ("TabLayout", "QStackedWidget", 1), ("List", "QScrollArea", 1),
           ("Label", "QLabel", 0), ("Button", "QPushButton", 0), ("Option", "QPushButton", 0),
           ("CheckBox", "QPushButton", 0), ("Edit", "QLineEdit", 0), ("Control", "QWidget", 0),
           ("ShootPattern", "QWidget", 0)]


def item(widget):
    return f"<item>{widget}</item>"


def label(name, key, style=None, restext=True, w=None, h=None, extra=""):
    s = prop("style", style) if style else ""
    return (f'<widget class="Label" name="{name}">' + size(w, h) + prop("text", key, False)
            + prop("restext", restext) + s + extra + "</widget>")


def button(name, key, style="secondary", w=None, h=30, restext=True, extra=""):
    return (f'<widget class="Button" name="{name}">' + size(w, h) + prop("text", key, False)
            + prop("restext", restext) + prop("style", style) + extra + "</widget>")


def tool(name, style, tip):
    return (f'<widget class="Button" name="{name}">' + size(30, 30) + prop("style", style)
            + prop("tooltip", tip) + "</widget>")


def option(cls, name, key, style=None, group=None, w=None, h=28, restext=True):
    s = prop("style", style) if style else ""
    g = prop("group", group) if group else ""
    return (f'<widget class="{cls}" name="{name}">' + size(w, h) + prop("text", key, False)
            + prop("restext", restext) + s + g + "</widget>")


def edit(name, lo, hi, chars, w=80, h=30, text="0"):
    return (f'<widget class="Edit" name="{name}">' + size(w, h) + prop("text", text, False)
            + prop("maxchar", chars) + prop("numberonly", True) + prop("range", f"{lo},{hi}") + "</widget>")


def row(name, children, spacing=8, h=None, vertical=False, cls=None, extra=""):
    cls = cls or ("VerticalLayout" if vertical else "HorizontalLayout")
    return (f'<widget class="{cls}" name="{name}">' + (size(None, h) if h else "") + extra
            + box(name, vertical, spacing) + "".join(item(c) for c in children) + "</layout></widget>")


def stretch(name, vertical=False):
    orient = "Qt::Vertical" if vertical else "Qt::Horizontal"
    return (f'<spacer name="{name}"><property name="orientation"><enum>{orient}</enum></property>'
            '<property name="sizeHint" stdset="0"><size><width>0</width><height>0</height></size></property></spacer>')


def form(cls, name, title, what, root_box, body):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f"<!-- {what} Written by scripts/make_macro_skins.py. -->",
           '<ui version="4.0">', f"<class>{title}</class>",
           f'<widget class="{cls}" name="{name}">'
           '<property name="geometry"><rect><x>0</x><y>0</y><width>860</width><height>560</height></rect></property>',
           root_box]
    out += [item(b) for b in body]
    out.append("</layout></widget>")
    out.append("<customwidgets>")
    for c, extends, container in CLASSES:
        cont = "<container>1</container>" if container else ""
        out.append(f"<customwidget><class>{c}</class><extends>{extends}</extends>{cont}</customwidget>")
    out.append("</customwidgets>")
    out.append("</ui>")
    return "\n".join(out) + "\n"


def macro_panel():
    names = row("macro_name_tab", [
        label("macro_list_title", "macro_list_title_text", "heading", h=24),
        f'<widget class="List" name="macro_name_list">{prop("style", "panel")}</widget>',
        row("macro_name_edit_row", [
            f'<widget class="Edit" name="macro_edit_macroname">{size(None, 30)}{prop("maxchar", 30)}</widget>',
            button("macro_btn_name_edit", "macro_rename_text", w=80),
        ], h=30),
        row("macro_name_tools", [
            tool("macro_btn_name_add", "tool_add", "macro_add_tip"),
            tool("macro_btn_name_sub", "tool_delete", "macro_delete_tip"),
            tool("macro_btn_import", "tool_import", "macro_import_tip"),
            tool("macro_btn_export", "tool_export", "macro_export_tip"),
            stretch("macro_name_tools_spacer"),
        ], spacing=6, h=30),
    ], spacing=8, vertical=True, extra=size(210, None))
    recorder = row("macro_record_row", [
        button("macro_btn_starredio", "macro_record_start_text", "primary", w=136),
        button("macro_btn_stopredio", "macro_record_stop_text", "danger", w=136, extra=prop("hidden", True)),
        row("macro_tab_macrodelay_edit", [
            option("CheckBox", "macro_check_time", "macro_fixed_delay_text", h=30),
            edit("macro_fixed_time_edit", 0, MAX_DELAY, 5, w=64),
            label("macro_fixed_time_unit", "macro_ms_text", "hint", h=30),
        ], spacing=6, h=30),
        stretch("macro_record_spacer"),
    ], h=30)
    hint = label("macro_record_hint", "macro_record_window_only_text", "hint",
                 extra=prop("wordbreak", True) + prop("hidden", True))
    header = row("macro_action_header", [
        label("macro_head_action", "macro_head_action_text", "hint", w=130, h=20),
        label("macro_head_state", "macro_head_state_text", "hint", w=90, h=20),
        stretch("macro_head_spacer"),
        label("macro_head_delay", "macro_head_delay_text", "hint", w=88, h=20),
    ], spacing=4, h=20)
    actions = row("macro_tab_macroaction_edit", [
        button("macro_btn_up", "macro_up_text"),
        button("macro_btn_down", "macro_down_text"),
        button("macro_btn_uptop", "macro_top_text"),
        button("macro_btn_downbottom", "macro_bottom_text"),
        button("macro_btn_delete", "macro_delete_action_text"),
        button("macro_btn_deleteall", "macro_delete_all_text", "danger"),
        stretch("macro_actions_spacer"),
    ], spacing=6, h=30)
    moves = row("mouse_move_layout", [
        button("macro_inset_moveleftkey_btn", "mouse_move_to_left_text", w=64, extra=prop("tooltip", "macro_insert_move_text")),
        edit("mouse_x_left_edit", 0, MAX_DISTANCE, 3, w=44, text="10"),
        button("macro_inset_moverightkey_btn", "mouse_move_to_right_text", w=64, extra=prop("tooltip", "macro_insert_move_text")),
        edit("mouse_x_right_edit", 0, MAX_DISTANCE, 3, w=44, text="10"),
        button("macro_inset_moveupkey_btn", "mouse_move_to_up_text", w=64, extra=prop("tooltip", "macro_insert_move_text")),
        edit("mouse_y_up_edit", 0, MAX_DISTANCE, 3, w=44, text="10"),
        button("macro_inset_movedownkey_btn", "mouse_move_to_down_text", w=64, extra=prop("tooltip", "macro_insert_move_text")),
        edit("mouse_y_down_edit", 0, MAX_DISTANCE, 3, w=44, text="10"),
        stretch("mouse_move_spacer"),
    ], spacing=6, h=30)
    footer = row("macro_footer", [
        label("macro_menu_hint", "macro_menu_hint_text", "hint", extra=prop("wordbreak", True)),
        stretch("macro_footer_spacer"),
        button("macro_btn_cancel", "macro_cancel_text", w=80),
        button("macro_btn_save", "macro_save_text", "primary", w=80),
    ], h=30)
    action_area = row("macro_action_layout", [
        recorder, hint, header,
        f'<widget class="List" name="macro_action_list">{prop("style", "panel")}</widget>',
        actions, moves, footer,
    ], spacing=8, vertical=True)
    return form("MacroControl", "MacroControlItem", "macro_control",
                "The Macros page of the mouse and the keyboard: macro list, actions and recorder.",
                box("MacroControlItem", False, 12), [names, action_area])


def shoot_panel():
    pages = "".join(
        f'<widget class="VerticalLayout" name="shoot_image_page_{g}">{box(f"shoot_image_page_{g}", True, 0)}'
        f'<item><widget class="ShootPattern" name="shoot_pattern_view_{g}">{prop("style", "panel")}</widget></item>'
        "</layout></widget>" for g in range(GUNS))
    picture = row("shoot_picture_layout", [
        label("shoot_picture_title", "shoot_picture_title_text", "heading", h=24),
        f'<widget class="TabLayout" name="shoot_image_display_switch">{size(240, None)}{pages}</widget>',
        label("shoot_picture_hint", "shoot_picture_hint_text", "hint", extra=prop("wordbreak", True)),
    ], spacing=8, vertical=True, extra=size(240, None))
    guns = row("shoot_gun_row", [
        option("Option", f"shoot_gun_op_{g}", f"gun_{g + 1}_txt", "segment", "shoot_gun", w=88)
        for g in range(GUNS)] + [stretch("shoot_gun_spacer")], spacing=6, h=28)
    bullet_rows = []
    for r in range(BULLETS // BULLETS_PER_ROW):
        bullet_rows.append(row(f"shoot_bullet_row_{r}", [
            option("Option", f"bullet_op_{b}", str(b + 1), "segment", "shoot_bullet", w=36, restext=False)
            for b in range(r * BULLETS_PER_ROW, (r + 1) * BULLETS_PER_ROW)] + [stretch(f"shoot_bullet_spacer_{r}")],
            spacing=4, h=28))
    nav = row("shoot_bullet_nav", [
        button("bullet_selected_prev", "shoot_prev_text", w=90),
        label("shoot_bullet_caption", "shoot_bullet_text", "hint", h=30),
        label("bullet_select_index", "1", "value", restext=False, w=40, h=30),
        button("bullet_selected_next", "shoot_next_text", w=90),
        stretch("shoot_nav_spacer"),
    ], h=30)
    fields = row("bullet_edit_layout", [
        row("bullet_x_row", [label("bullet_x_caption", "shoot_x_text", w=100, h=30),
                             edit("bullet_x_eidt", 0, MAX_DISTANCE, 3),
                             option("CheckBox", "bullet_x_check", "mouse_move_to_right_text", h=30),
                             stretch("bullet_x_spacer")], h=30),
        row("bullet_y_row", [label("bullet_y_caption", "shoot_y_text", w=100, h=30),
                             edit("bullet_y_eidt", 0, MAX_DISTANCE, 3),
                             option("CheckBox", "bullet_y_check", "mouse_move_to_down_text", h=30),
                             stretch("bullet_y_spacer")], h=30),
        row("bullet_delay_row", [label("bullet_delay_caption", "shoot_delay_text", w=100, h=30),
                                 edit("bullet_delay_eidt", 0, MAX_DELAY, 5),
                                 label("bullet_delay_unit", "macro_ms_text", "hint", h=30),
                                 stretch("bullet_delay_spacer")], h=30),
    ], spacing=8, vertical=True)
    files = row("shoot_file_row", [
        button("shootdate_import_btn", "shoot_import_text", w=84),
        button("shootdate_export_btn", "shoot_export_text", w=84),
        button("shootdate_reset_btn", "shoot_reset_text", w=84),
        stretch("shoot_file_spacer"),
        button("shootdate_save_btn", "shoot_download_text", "primary", w=150),
    ], h=30)
    editor = row("shoot_editor_layout", [
        label("shoot_title", "shoot_title_text", "heading", h=24),
        label("shoot_hint", "shoot_hint_text", "hint", extra=prop("wordbreak", True)),
        guns, *bullet_rows, nav, fields, stretch("shoot_editor_spacer", True), files,
    ], spacing=8, vertical=True)
    return form("ShootControl", "ShootControlItem", "shoot_control",
                "The Recoil page of the mouse: four patterns of thirty bullets.",
                box("ShootControlItem", False, 16), [picture, editor])


MENU_ITEMS = [
    "redio_previous_record_time", "redio_previous_constant_time", "redio_previous_ignore_time", None,
    "redio_later_record_time", "redio_later_constant_time", "redio_later_ignore_time", None,
    "macro_action_edit", None,
    "left_down", "left_up", "left_click", "middle_down", "middle_up", "middle_click", None,
    "right_down", "right_up", "right_click", None,
    "forward_down", "forward_up", "forward_click", "back_down", "back_up", "back_click",
]


def action_menu():
    items = []
    for n, name in enumerate(MENU_ITEMS):
        if name is None:
            items.append(f'<item><widget class="MenuSeparator" name="macro_menu_separator_{n}"></widget></item>')
        else:
            items.append(f'<item><widget class="MenuElement" name="{name}">{prop("text", name + "_text", False)}'
                         f'{prop("restext", True)}</widget></item>')
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- The menu of a macro action row: recording before or after the row, replacing its key, and"
        " inserting mouse buttons. Written by scripts/make_macro_skins.py. -->",
        '<ui version="4.0">', " <class>macro_action_menu</class>",
        f' <widget class="Menu" name="macro_action_menu">{box("macro_action_menu", True, 0)}' + "".join(items)
        + "</layout></widget>",
        " <customwidgets>",
        "  <customwidget><class>Menu</class><extends>QWidget</extends><container>1</container></customwidget>",
        "  <customwidget><class>MenuElement</class><extends>QWidget</extends></customwidget>",
        "  <customwidget><class>MenuSeparator</class><extends>QWidget</extends></customwidget>",
        " </customwidgets>", "</ui>"]) + "\n"


def main():
    os.makedirs(os.path.join(SKIN, "Menus"), exist_ok=True)
    for rel, text in (("CustomControlXML/MacroControl.ui", macro_panel()),
                      ("CustomControlXML/ShootControl.ui", shoot_panel()),
                      ("Menus/macro_action_menu.ui", action_menu())):
        with open(os.path.join(SKIN, rel), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
