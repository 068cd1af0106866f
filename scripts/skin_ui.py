"""Pieces of Qt Designer .ui text shared by the skin-writing scripts (make_*.py)."""
from xml.sax.saxutils import escape

MAX_SIZE = 16777215  # Qt's QWIDGETSIZE_MAX


def prop(name, value, dynamic=True):
    """A property: bool, number or string; dynamic ones (stdset="0") are the toolkit's attributes."""
    std = ' stdset="0"' if dynamic else ""
    if isinstance(value, bool):
        inner = f"<bool>{'true' if value else 'false'}</bool>"
    elif isinstance(value, int):
        inner = f"<number>{value}</number>"
    else:
        inner = f"<string>{escape(str(value))}</string>"
    return f'<property name="{name}"{std}>{inner}</property>'


def size(w=None, h=None):
    """Minimum and maximum size: a fixed width and/or height, the other free."""
    lo = (w or 0, h or 0)
    hi = (w or MAX_SIZE, h or MAX_SIZE)
    return (f'<property name="minimumSize"><size><width>{lo[0]}</width><height>{lo[1]}</height></size></property>'
            f'<property name="maximumSize"><size><width>{hi[0]}</width><height>{hi[1]}</height></size></property>')


def fixed(w, h):
    return size(w, h)


def width(w):
    return size(w=w)


def height(h):
    return size(h=h)


def margins(spacing, m=0):
    """A layout's spacing and its four margins."""
    sides = "".join(f'<property name="{side}Margin"><number>{m}</number></property>'
                    for side in ("left", "top", "right", "bottom"))
    return f'<property name="spacing"><number>{spacing}</number></property>{sides}'


def box(name, vertical, spacing, m=0):
    """The opening tag of a widget's layout (named name + "_box")."""
    kind = "QVBoxLayout" if vertical else "QHBoxLayout"
    return f'<layout class="{kind}" name="{name}_box">{margins(spacing, m)}'
