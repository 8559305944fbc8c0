import QtQuick
import Velto.DesignSystem

// The frame of a screen the role shell hosts before that screen is built: its page with its
// title and an empty state. Each screen file says what it lacks.
VeltoPageScaffold {
    id: root
    property string titleKey
    property string glyph: "tray"
    title: Texts.revision >= 0 ? Texts.tr(titleKey) : ""
    EmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        glyph: root.glyph
        title: root.title
    }
}
