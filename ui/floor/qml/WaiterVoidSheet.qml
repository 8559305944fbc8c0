import QtQuick
import Velto.DesignSystem
import Velto.Floor

// Why a bill, or one line of it, is voided: one of four reasons and a note. Closes with
// {reason} (a text, or undefined when neither was given); the cross and "void.cancel" close with
// nothing. It voids nothing itself.
Column {
    id: sheet
    objectName: "waiter-void-sheet"
    required property BillNotifier model
    property string ticketRef: ""
    // The line voided ("2× Soup"); empty for the whole bill.
    property string subject: ""
    property string chosen: ""
    readonly property var reasons: ["void.reason_mistake", "void.reason_customer", "void.reason_quality", "void.reason_other"]
    readonly property string subtitle: [ticketRef, subject].filter(s => s !== "").join(" · ")
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function confirm() {
        Overlays.close(sheet, { reason: sheet.model.voidReasonFor(sheet.chosen, note.text) })
    }

    padding: 20
    spacing: 14
    width: parent ? parent.width : 480
    readonly property real inner: width - 2 * padding

    Item {
        width: sheet.inner
        height: Math.max(titleText.implicitHeight, 44)
        Text {
            id: titleText
            objectName: "void-title"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: closeTile.left
            // A line's void voids that line, not the order.
            text: sheet.tr(sheet.subject !== "" ? "void.line_title" : "void.title")
            font: VeltoType.h2
            color: Theme.text
            elide: Text.ElideRight
        }
        VeltoGlyphTile {
            id: closeTile
            objectName: "void-close"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: "close"
            size: "compact"
            semanticLabel: sheet.tr("common.cancel")
            onTapped: Overlays.close(sheet)
        }
    }
    Text {
        objectName: "void-subtitle"
        visible: sheet.subtitle !== ""
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.subtitle
        font: VeltoType.body
        color: sheet.subject !== "" ? Theme.text : Theme.textMuted
    }
    Text {
        width: sheet.inner
        text: sheet.tr("void.reason")
        font: VeltoType.label
        color: Theme.text
    }
    Repeater {
        model: sheet.reasons
        Rectangle {
            id: reasonRow
            required property string modelData
            readonly property bool picked: sheet.chosen === modelData
            objectName: "void-" + modelData
            width: sheet.inner
            height: 48
            radius: 12
            color: picked ? Theme.primarySoft : Theme.surfaceMuted
            border.width: picked ? 1.5 : 0
            border.color: Theme.primary
            scale: tap.pressed ? 0.99 : 1
            VeltoIcon {
                id: mark
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: reasonRow.picked ? "largecircle.fill.circle" : "circle"
                size: 18
                color: reasonRow.picked ? Theme.primary : Theme.textMuted
            }
            Text {
                anchors.left: mark.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.tr(reasonRow.modelData)
                font.family: VeltoType.body.family
                font.pixelSize: VeltoType.body.pixelSize
                font.weight: reasonRow.picked ? Font.Bold : Font.Medium
                color: Theme.text
                elide: Text.ElideRight
            }
            TapHandler {
                id: tap
                onTapped: {
                    Haptics.selection()
                    sheet.chosen = reasonRow.modelData
                }
            }
        }
    }
    VeltoField {
        id: note
        objectName: "void-note"
        width: sheet.inner
        kind: "note"
        icon: "note.text"
        hint: sheet.tr("void.note")
    }
    Row {
        width: sheet.inner
        spacing: 12
        VeltoButton {
            objectName: "void-cancel"
            width: (parent.width - parent.spacing) / 2
            variant: "outline"
            label: sheet.tr("void.cancel")
            onClicked: Overlays.close(sheet)
        }
        VeltoButton {
            objectName: "void-confirm"
            width: (parent.width - parent.spacing) / 2
            variant: "danger"
            glyph: "trash"
            label: sheet.tr("void.confirm")
            onClicked: sheet.confirm()
        }
    }
}
