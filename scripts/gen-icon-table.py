#!/usr/bin/python3
"""Writes ui/design_system/icon_font_table.cpp: the icon names the UI may use, each with its code
point in the committed outline icon font (assets/icons/lucide.ttf, assets/icons/codepoints.json).

Run by hand after changing the names below or the pinned font; the build never runs it.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CODEPOINTS = json.loads((ROOT / "assets/icons/codepoints.json").read_text())
OUT = ROOT / "ui/design_system/icon_font_table.cpp"

# Symbol-style names and the font icon drawn for each.
SYMBOLS = {
    "checkmark.icloud": "cloud-check", "chevron.left": "chevron-left", "chevron.right": "chevron-right",
    "arrow.up.arrow.down": "arrow-up-down", "arrow.up.circle": "circle-arrow-up",
    "arrow.down.circle": "circle-arrow-down", "arrow.left.circle": "circle-arrow-left",
    "arrow.right.circle": "circle-arrow-right", "icloud.and.arrow.up": "cloud-upload", "envelope": "mail",
    "mappin.and.ellipse": "map-pin", "line.3.horizontal.decrease.circle": "list-filter", "gift": "gift",
    "shippingbox": "package", "building.2": "building-2", "bank": "landmark", "building.columns": "landmark",
    "storefront": "store", "layers": "layers", "square.stack.3d.up.fill": "square-stack",
    "clock.arrow.circlepath": "history", "history": "history", "timer": "timer", "hourglass": "hourglass",
    "house": "house", "sun.max": "sun", "briefcase": "briefcase", "umbrella": "umbrella",
    "note.text": "notepad-text", "doc.text": "file-text", "tray.and.arrow.down": "arrow-down-to-line",
    "plus.forwardslash.minus": "diff", "hand.raised": "hand", "heart.circle": "heart",
    "bluetooth": "bluetooth", "bluetooth.connected": "bluetooth-connected", "iphone": "smartphone",
    "number": "hash", "link": "link", "square.and.arrow.up": "share", "rotate.left": "rotate-ccw",
    "rotate.right": "rotate-cw", "rectangle.split.2x1": "columns-2", "play.circle": "circle-play",
    "chart.pie": "chart-pie", "fork.knife": "utensils", "cup.and.saucer": "coffee", "croissant": "croissant",
    "cat.coffee": "coffee", "cat.mocha": "milk", "cat.tea": "leaf", "cat.bakery": "cake-slice",
    "cat.lunch": "sandwich", "cat.icecream": "ice-cream-cone", "cat.drink": "cup-soda",
    "cat.water": "glass-water", "cat.ice": "snowflake", "cat.matcha": "sprout",
    "questionmark.circle": "circle-help",
}

# The font's own icon names, used as they are.
FONT_NAMES = """alarm-clock alert-circle alert-triangle align-horizontal-justify-center align-vertical-justify-center
armchair arrow-down arrow-down-circle arrow-down-left arrow-down-right arrow-left arrow-left-right arrow-right
arrow-right-left arrow-up arrow-up-circle arrow-up-right badge-check badge-percent ban bar-chart-3 battery-low
bell-off bike blocks book-open boxes briefcase-business building-2 calendar-check calendar-clock calendar-days
calendar-off calendar-plus calendar-range calendar-x calendar-x-2 check check-circle-2 chef-hat chevron-down
chevron-left chevron-right chevron-up chevrons-up-down circle-alert circle-check circle-dashed circle-dollar-sign
circle-dot circle-help circle-pause clipboard-check clipboard-list clipboard-paste clock-3 cloud-off coffee coins
compass construction contact copy corner-down-right credit-card crosshair cup-soda door-closed door-open download
eraser expand external-link eye eye-off file-bar-chart file-down file-spreadsheet file-text flask-conical folder-tree
git-branch git-merge grid-3x3 grip-vertical hand-coins help-circle home image inbox info key-round landmark
languages layers-3 layout-dashboard layout-grid leaf link-2 list-checks list-filter list-x loader-2 locate-fixed
lock-open log-in log-out map-pin map-pin-off maximize-2 message-circle message-square message-square-plus
minus-circle monitor moon moon-star more-horizontal music navigation network octagon-x package package-check
package-minus package-plus palette panel-left party-popper pause-circle pencil-line phone pie-chart plane play plug
plus-circle power qr-code receipt-text redo-2 refresh-cw repeat rocket rotate-ccw rotate-cw route ruler sandwich
save scale scaling scan-line scroll-text search send send-horizonal settings settings-2 shapes share-2 shield
shield-alert shield-check shield-question shopping-bag shopping-basket shopping-cart sliders-horizontal smartphone
split sprout store sun table-2 tablet tablet-smartphone tags target telescope thumbs-up ticket-percent timer-off
trash-2 trending-down trending-up triangle-alert truck type undo-2 unlink upload user user-minus user-plus
user-round user-round-check user-round-plus user-x users users-round utensils utensils-crossed warehouse wrench x
x-circle""".split()


def main() -> None:
    rows = [(name, CODEPOINTS[icon]) for name, icon in SYMBOLS.items()]
    rows += [(name, CODEPOINTS[name]) for name in FONT_NAMES]
    assert len(rows) == 266 and len({n for n, _ in rows}) == 266, len(rows)
    rows.sort()  # byte order: the look-up is a binary search
    lines = [
        "// Generated by scripts/gen-icon-table.py from assets/icons/codepoints.json; do not edit.",
        '#include "design_system/icon_names.h"',
        "",
        "namespace velto::ui {",
        "",
        "const IconFontEntry kIconFontTable[kIconFontCount] = {",
    ]
    lines += [f'    {{"{name}", 0x{cp:04X}}},' for name, cp in rows]
    lines += ["};", "", "}  // namespace velto::ui", ""]
    OUT.write_text("\n".join(lines))
    print(f"{OUT.relative_to(ROOT)}: {len(rows)} names")


if __name__ == "__main__":
    main()
