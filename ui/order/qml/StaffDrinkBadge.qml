import QtQuick
import Velto.DesignSystem

// The tag on a line marked as a staff drink; a tap opens its sheet.
StatusChip {
    id: badge
    property string lineKey
    signal opened(string lineKey)
    objectName: "staff-badge-" + lineKey
    height: Math.max(26, implicitHeight)
    tone: "accent"
    glyph: "users"
    label: Texts.revision >= 0 ? Texts.tr("staff_pool.badge") : ""
    Accessible.role: Accessible.Button
    Accessible.name: label
    TapHandler { onTapped: badge.opened(badge.lineKey) }
}
