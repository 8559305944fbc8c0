import QtQuick
import Velto.DesignSystem

// An amount in the current language. With `quietCurrency` the currency label is its own smaller,
// fainter run.
Item {
    id: root
    property real minor: 0
    property string currency
    property font font: VeltoType.money
    property color color: Theme.primary
    property bool signed_: false
    property bool quietCurrency: false
    property bool struck: false
    readonly property string text: VeltoFormat.money(minor, currency, VeltoLocale.code, signed_)
    readonly property var parts: quietCurrency ? VeltoFormat.moneyParts(minor, currency, VeltoLocale.code, signed_)
                                               : ({ label: "", sign: "", number: "", arabic: false })
    readonly property bool quiet: quietCurrency && parts.label !== ""

    implicitWidth: quiet ? quietRow.implicitWidth : plain.implicitWidth
    implicitHeight: quiet ? quietRow.implicitHeight : plain.implicitHeight
    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    // Each run is laid out only while it shows: a hidden run holds no text.
    Text {
        id: plain
        visible: !root.quiet
        text: root.quiet ? "" : root.text
        textFormat: Text.PlainText
        font.family: root.font.family; font.pixelSize: root.font.pixelSize; font.weight: root.font.weight
        font.strikeout: root.struck
        color: root.color
    }
    // The label before the number; in Arabic after it, 5 apart: there the row runs against the
    // reading direction, so the one label run stands on the number's other side.
    // Made only for an amount with a quiet label (most amounts are plain).
    VeltoKeptPart {
        id: quietRow
        wanted: root.quiet
        sourceComponent: Row {
            spacing: root.parts.arabic ? 5 : 0
            layoutDirection: root.parts.arabic ? Qt.RightToLeft : Qt.LeftToRight
            Text {
                visible: root.quiet && !root.parts.arabic && root.parts.sign !== ""
                anchors.baseline: number.baseline
                text: root.quiet && !root.parts.arabic ? root.parts.sign : ""
                textFormat: Text.PlainText
                font: root.font
                color: root.color
            }
            Text {
                id: label
                anchors.baseline: number.baseline
                text: root.quiet ? (root.parts.arabic ? root.parts.label : root.parts.label + " ") : ""
                textFormat: Text.PlainText
                font: VeltoType.with(root.font, VeltoType.num.pixelSize)
                color: Theme.alpha(root.color, root.color.a * 0.75)
            }
            Text {
                id: number
                text: root.quiet ? root.parts.number : ""
                textFormat: Text.PlainText
                font: root.font
                color: root.color
            }
        }
    }
}
