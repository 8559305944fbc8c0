import QtQuick
import Velto.DesignSystem

// A list row: leading glyph, title and detail, an optional value and trailing control, and a
// chevron that shows for tappable rows unless `chevron` says otherwise.
Item {
    id: root
    property string title
    property string detail
    property string glyph
    property Component leading
    property Component value
    property Component trailing
    property bool tappable: false
    property var chevron: undefined
    property bool dense: false
    property font titleFont: VeltoType.title
    signal tapped()
    readonly property bool showChevron: chevron === undefined ? tappable : chevron

    implicitHeight: Math.max(dense ? 56 : 64, texts.implicitHeight + 16)
    implicitWidth: 360
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.985
        haptic: false
        enabled: root.tappable
        Item {
            width: root.width
            height: root.height
            Row {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 0
                Item {
                    id: leadPart
                    visible: root.glyph !== "" || !!root.leading
                    width: visible ? leadBox.width + 16 : 0
                    height: parent.height
                    // Anchored, not placed at x 0, so the 16 of gap stays towards the title when the
                    // row is mirrored.
                    Item {
                        id: leadBox
                        objectName: "row-lead"
                        anchors.left: parent.left
                        width: root.glyph !== "" ? 22 : leadLoader.width
                        height: parent.height
                        // The glyph and the chevron are made the first time the row shows them.
                        VeltoKeptPart {
                            wanted: root.glyph !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: VeltoGlyphIcon {
                                glyph: root.glyph; size: 22; width: 22; height: 22
                                glyphColor: Theme.textSecondary
                            }
                        }
                        Loader { id: leadLoader; anchors.verticalCenter: parent.verticalCenter; sourceComponent: root.glyph === "" ? root.leading : null }
                    }
                }
                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - leadPart.width - ends.width
                    VeltoClippedText { objectName: "row-title"; width: parent.width; text: root.title; font: root.titleFont; color: Theme.text }
                    VeltoClippedText { width: parent.width; visible: root.detail !== ""; text: root.detail; font: VeltoType.bodySm; color: Theme.textSecondary }
                }
                Row {
                    id: ends
                    height: parent.height
                    Item { visible: !!root.value; width: 16; height: 1 }
                    Loader { anchors.verticalCenter: parent.verticalCenter; sourceComponent: root.value }
                    Item { visible: !!root.trailing; width: 16; height: 1 }
                    Loader { anchors.verticalCenter: parent.verticalCenter; sourceComponent: root.trailing }
                    Item { visible: root.showChevron; width: 12; height: 1 }
                    VeltoKeptPart {
                        wanted: root.showChevron
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: VeltoGlyphIcon {
                            objectName: "row-chevron"
                            glyph: "chevronForward"; size: 18; width: 18; height: 18
                            glyphColor: Theme.textMuted
                        }
                    }
                }
            }
        }
    }
    TapHandler {
        enabled: root.tappable
        onTapped: { Haptics.selection(); root.tapped() }
    }
}
