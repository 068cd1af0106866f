#!/usr/bin/env python3
"""Writes the headset's audio panels (Qt Designer .ui files) into
resources/skin/XML/CustomControlXML: Voice6533Control.ui (the Sound page: equaliser presets,
ten band sliders, custom equalisers, microphone and monitor) and MagicControl.ui (the voice
changer).

Run it after changing the layout: scripts/make_headset_audio_skins.py
"""
import os

from skin_ui import box, prop, size

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "skin", "XML", "CustomControlXML")
BANDS = ["31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"]
EQ_MIN, EQ_MAX = -20, 20  # the band sliders' range (dB), as the headset's audio code clamps


def item(widget):
    return f"<item>{widget}</item>"


def label(name, key, style=None, restext=True, w=None, h=None, extra=""):
    s = prop("style", style) if style else ""
    return (f'<widget class="Label" name="{name}">' + size(w, h) + prop("text", key, False)
            + prop("restext", restext) + s + extra + "</widget>")


def option(cls, name, key, style=None, group=None, w=None, h=None):
    s = prop("style", style) if style else ""
    g = prop("group", group) if group else ""
    return (f'<widget class="{cls}" name="{name}">' + size(w, h) + prop("text", key, False)
            + prop("restext", True) + s + g + "</widget>")


def slider(name, lo, hi, vertical=False, w=None, h=None):
    orient = '<property name="orientation"><enum>Qt::Vertical</enum></property>' if vertical else ""
    return (f'<widget class="Slider" name="{name}">' + size(w, h) + orient
            + prop("min", lo) + prop("max", hi) + "</widget>")


def row(name, children, spacing=10, h=None, cls="HorizontalLayout", vertical=False, extra="", align=None):
    wrap = (lambda c: f'<item alignment="{align}">{c}</item>') if align else item
    return (f'<widget class="{cls}" name="{name}">' + (size(None, h) if h else "") + extra
            + box(name, vertical, spacing) + "".join(wrap(c) for c in children) + "</layout></widget>")


def stretch(name):
    return (f'<spacer name="{name}"><property name="orientation"><enum>Qt::Horizontal</enum></property>'
            '<property name="sizeHint" stdset="0"><size><width>0</width><height>0</height></size></property></spacer>')


def level_row(prefix, key, layout_name):
    return row(layout_name, [
        option("CheckBox", f"{prefix}_option", key, w=150, h=28),
        slider(f"{prefix}_slider", 0, 100, h=28),
        label(f"{prefix}_value", "0", "value", False, w=40, h=28),
    ], h=28)


def sound_panel():
    presets1 = [option("Option", f"6533_eq_option_{n}", f"hs_eq_preset_{n}_text", "segment", "hs_eq_type", h=28)
                for n in range(1, 8)]
    presets2 = [option("Option", f"6533_eq_option_{n}", f"hs_eq_preset_{n}_text", "segment", "hs_eq_type", h=28)
                for n in range(8, 13)]
    presets2.append(option("Option", "6533_eq_option_13", "hs_eq_custom_text", "segment", "hs_eq_type", h=28))
    bands = []
    for n, hz in enumerate(BANDS):
        bands.append(row(f"hs_EQ_band_{n}", [
            label(f"6533_eq_hz_value_{n}", "0", "value", False, h=18,
                  extra='<property name="alignment"><set>Qt::AlignCenter</set></property>'),
            slider(f"6533_eq_hz_slider_{n}", EQ_MIN, EQ_MAX, vertical=True, h=150),
            label(f"hs_EQ_hz_{n}", hz, "hint", False, h=18,
                  extra='<property name="alignment"><set>Qt::AlignCenter</set></property>'),
        ], spacing=4, cls="VerticalLayout", vertical=True, align="Qt::AlignHCenter"))
    custom = row("hs_EQ_custom_layout", [
        label("hs_EQ_custom_caption", "hs_eq_custom_list_text", "hint", w=110, h=30),
        f'<widget class="Combo" name="custom_eq_name_combo">{size(170, 30)}</widget>',
        f'<widget class="Edit" name="custom_eq_name_edit">{size(170, 30)}{prop("maxchar", 24)}'
        f'{prop("placeholderText", "", False)}</widget>',
        f'<widget class="Button" name="hs_EQ_btn_save">{size(None, 30)}{prop("text", "hs_eq_save_text", False)}'
        f'{prop("restext", True)}{prop("style", "secondary")}</widget>',
        f'<widget class="Button" name="hs_EQ_btn_delete">{size(None, 30)}{prop("text", "hs_eq_delete_text", False)}'
        f'{prop("restext", True)}{prop("style", "danger")}</widget>',
    ], h=30)
    body = [
        label("hs_audio_missing_label", "hs_audio_missing_text", "hint",
              extra=prop("wordbreak", True) + prop("hidden", True)),
        row("hs_EQ_title_row", [label("hs_EQ_title", "hs_eq_title_text", "heading", h=22),
                                label("hs_EQ_applied", "hs_eq_applied_text", "hint", h=22)], h=22),
        row("hs_EQ_preset_row_1", presets1, spacing=6, h=28),
        row("hs_EQ_preset_row_2", presets2, spacing=6, h=28),
        row("hs_EQ_band_row", bands, spacing=8, h=200),
        custom,
        f'<widget class="Control" name="hs_separator">{size(None, 1)}{prop("style", "separator")}</widget>',
        row("hs_mic_title_row", [label("hs_mic_title", "hs_mic_title_text", "heading", h=22),
                                 label("hs_mic_applied", "hs_mic_applied_text", "hint", h=22)], h=22),
        level_row("6533_MicIn", "hs_mic_in_text", "6533_MicIn_layout"),
        level_row("6533_MicMoniter", "hs_mic_monitor_text", "6533_MicMoniter_layout"),
    ]
    return panel("Voice6533Control", "Voice6533ControlItem", "voice6533_control",
                 "The headset's Sound page: equaliser, microphone and monitor.", body)


def magic_panel():
    types = [option("Option", f"magic_option_{n}", f"magic_type_{n}_text", "segment", "magic_type", h=28)
             for n in range(1, 5)]
    body = [
        label("magic_title", "magic_title_text", "heading", h=22),
        label("magic_stored_only", "magic_stored_only_text", "hint", extra=prop("wordbreak", True)),
        option("CheckBox", "magic_enable_option", "magic_enable_text", h=28),
        row("magic_option_layout", types, spacing=6, h=28),
    ]
    return panel("MagicControl", "MagicControlItem", "magic_control",
                 "The headset's Voice changer page.", body)


def panel(cls, name, form, what, body):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f"<!-- {what} Written by scripts/make_headset_audio_skins.py. -->",
           '<ui version="4.0">', f"<class>{form}</class>",
           f'<widget class="{cls}" name="{name}">'
           '<property name="geometry"><rect><x>0</x><y>0</y><width>600</width><height>480</height></rect></property>',
           box(name, True, 10)]
    out += [item(b) for b in body]
    out.append('<item><spacer name="bottom_spacer"><property name="orientation"><enum>Qt::Vertical</enum></property>'
               '<property name="sizeHint" stdset="0"><size><width>0</width><height>0</height></size></property>'
               "</spacer></item>")
    out.append("</layout></widget>")
    out.append("<customwidgets>")
    for c, extends, container in [(cls, "QWidget", 1), ("HorizontalLayout", "QWidget", 1),
                                  ("VerticalLayout", "QWidget", 1), ("Label", "QLabel", 0),
                                  ("Option", "QPushButton", 0), ("CheckBox", "QPushButton", 0),
                                  ("Slider", "QSlider", 0), ("Combo", "QComboBox", 0),
                                  ("Edit", "QLineEdit", 0), ("Button", "QPushButton", 0),
                                  ("Control", "QWidget", 0)]:
        cont = "<container>1</container>" if container else ""
        out.append(f"<customwidget><class>{c}</class><extends>{extends}</extends>{cont}</customwidget>")
    out.append("</customwidgets>")
    out.append("</ui>")
    return "\n".join(out) + "\n"


def main():
    for name, text in (("Voice6533Control.ui", sound_panel()), ("MagicControl.ui", magic_panel())):
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
