import QtQuick
import Velto.DesignSystem

// A figure card: the label upper-cased, then a value text or an amount that shrinks (never grows)
// to fit one line, and an optional caption.
VeltoCard {
    id: root
    property string label
    property string value
    property var minor: undefined
    property string currency
    property string caption
    property string glyph
    property var status: undefined
    property bool compact: false
    padding: compact ? 16 : 20
    implicitWidth: 260

    // A label that would be cut beside the pill keeps its line; the pill moves to the figure's.
    readonly property bool pillApart: status !== undefined
        && headText.implicitWidth + (headGlyph.visible ? 24 : 0) + apartPill.width + 8 > width - 2 * pad
    Item {
        height: Math.max(headText.implicitHeight, pill.visible ? pill.height : 0)
        // Anchored, so an Arabic card mirrors them: the glyph at the start, the label after it.
        VeltoGlyphIcon {
            id: headGlyph
            visible: root.glyph !== ""
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph; size: 16; width: 16; height: 16
            glyphColor: Theme.textSecondary
        }
        VeltoClippedText {
            id: headText
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: headGlyph.visible ? 24 : 0
            width: parent.width - (headGlyph.visible ? 24 : 0) - (pill.visible ? pill.width + 8 : 0)
            text: root.label.toUpperCase()
            font: VeltoType.with(VeltoType.label, 0, 0, 0.8)
            color: Theme.textSecondary
        }
        VeltoStatusPill {
            id: pill
            visible: root.status !== undefined && !root.pillApart
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            status: root.status !== undefined ? root.status : ({ label: "", tone: "neutral" })
        }
    }
    Item { height: root.compact ? 8 : 12 }
    Item {
        height: figure.implicitHeight
        Item {
            id: figure
            objectName: "stat-figure"
            implicitWidth: root.minor !== undefined ? moneyFigure.implicitWidth : textFigure.implicitWidth
            implicitHeight: root.minor !== undefined ? moneyFigure.implicitHeight : textFigure.implicitHeight
            width: implicitWidth
            height: implicitHeight
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            transformOrigin: VeltoLocale.rtl ? Item.TopRight : Item.TopLeft
            x: VeltoLocale.rtl ? parent.width - width : 0
            MoneyText {
                id: moneyFigure
                visible: root.minor !== undefined
                minor: root.minor !== undefined ? root.minor : 0
                currency: root.currency
                font: root.compact ? VeltoType.moneyMd : VeltoType.numXl
                color: Theme.text
            }
            Text {
                id: textFigure
                visible: root.minor === undefined
                text: root.value
                textFormat: Text.PlainText
                font: root.compact ? VeltoType.moneyMd : VeltoType.numXl
                color: Theme.text
            }
        }
    }
    // The pill moved off the label's line stands under the figure, which keeps the card's width.
    Item { visible: root.pillApart; height: 6 }
    Item {
        visible: root.pillApart
        height: apartPill.height
        VeltoStatusPill {
            id: apartPill
            x: VeltoLocale.rtl ? parent.width - width : 0
            status: root.status !== undefined ? root.status : ({ label: "", tone: "neutral" })
        }
    }
    Item { visible: root.caption !== ""; height: 4 }
    Text {
        visible: root.caption !== ""
        text: root.caption
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
}
