import QtQuick
import Velto.DesignSystem

// A list row in four shapes: nav (glyph, value, chevron), ledger (signed amount in a +/- disc),
// bill (amount or value with a status pill) and pick (radio glyph).
Item {
    id: root
    property string variant: "nav"   // nav, ledger, bill, pick
    property string title
    property string subtitle
    // The lines the subtitle may take before it is cut (two at least once a control stands below).
    property int subtitleLines: 1
    property string glyph
    property var amount: undefined
    property string currency
    property string value
    property Component trailingValue
    property var status: undefined
    property string tone
    property color stripe: "transparent"
    property string actionLabel
    property bool hasAction: false
    property bool tappable: false
    property bool selected: false
    // Shown but with nothing left to act on: the title in the muted tone.
    property bool muted: false
    property Component trailing
    property bool showChevron: true
    // The width a bill row's figures take at least. Rows of one list that give the same width line
    // their amounts up on the decimal point in both languages.
    property real figureWidth: 0
    signal tapped()
    signal action()
    readonly property bool negative: amount !== undefined && amount < 0
    readonly property color stripeColor: stripe.a > 0 ? stripe : tone !== "" ? Theme.tones[tone] ?? Theme.tones.neutral
        : (variant === "bill" && selected ? Theme.primary : "transparent")

    // With a control at its end (a button) that would leave the texts narrower than the title (a
    // title takes one line), or than the subtitle or half the row: the control stands on a line of
    // its own below, at the end side, and the subtitle may take two lines. Judged from natural
    // widths alone, never the laid-out ones. Taken up once the change that asks for it has
    // settled: the row's new height moves the rows of a list, whose width may follow.
    readonly property real innerWidth: width - 40 - leadPart.width
    readonly property real endsBesideTrailing: (trailingPart.width > 0 ? 16 + trailingPart.width : 0)
        + (actionLabel !== "" ? 12 + actionLoader.implicitWidth : 0) + (chevron.visible ? 30 : 0)
    readonly property bool stackWanted: !!trailing && trailingLoader.item !== null && width > 0
        && innerWidth - endsBesideTrailing - 12 - trailingLoader.implicitWidth
           < Math.max(Hints.advance(VeltoType.title, title), Math.min(Hints.advance(VeltoType.bodySm, subtitle), innerWidth / 2))
    property bool stacksTrailing: false
    function takeStack() { stacksTrailing = stackWanted }
    onStackWantedChanged: Qt.callLater(takeStack)
    Component.onCompleted: takeStack()
    readonly property real firstLineHeight: Math.max(64, texts.implicitHeight + 24)

    implicitHeight: stacksTrailing ? firstLineHeight - 4 + trailingLoader.implicitHeight + 12 : firstLineHeight
    implicitWidth: 360
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title
    Accessible.checked: selected

    // Left enabled when the row itself takes no tap: a control at its end (a stepper) still does.
    TactileScale {
        anchors.fill: parent
        pressedScale: root.tappable ? 0.985 : 1
        haptic: false
        Rectangle {
            width: root.width
            height: root.height
            color: root.variant === "bill" && root.selected ? Theme.primarySoft : "transparent"
            Rectangle {
                objectName: "row-stripe"
                visible: root.stripeColor.a > 0
                width: 4
                height: parent.height
                x: VeltoLocale.rtl ? parent.width - 4 : 0
                color: root.stripeColor
            }
            Row {
                id: line
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                height: root.firstLineHeight
                LayoutMirroring.enabled: VeltoLocale.rtl
                LayoutMirroring.childrenInherit: true
                Item {
                    id: leadPart
                    visible: root.variant === "ledger" || ((root.variant === "nav" || root.variant === "pick") && root.glyph !== "")
                    width: visible ? (root.variant === "ledger" ? 32 : 22) + 16 : 0
                    height: parent.height
                    // Anchored (mirrored with the row) so the 16 of gap stays towards the title.
                    Rectangle {
                        objectName: "ledger-disc"
                        visible: root.variant === "ledger"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32; height: 32; radius: 16
                        color: root.negative ? Theme.dangerSoft : Theme.successSoft
                        VeltoGlyphIcon {
                            objectName: "ledger-glyph"
                            anchors.centerIn: parent
                            glyph: root.negative ? "minus" : "plus"; size: 16; width: 16; height: 16
                            glyphColor: root.negative ? Theme.danger : Theme.success
                        }
                    }
                    VeltoGlyphIcon {
                        objectName: "row-lead"
                        visible: root.variant !== "ledger"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: root.glyph; size: 22; width: 22; height: 22
                        glyphColor: Theme.textSecondary
                    }
                }
                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - leadPart.width - ends.width
                    spacing: 2
                    VeltoClippedText { objectName: "row-title"; width: parent.width; text: root.title; font: VeltoType.title; color: root.muted ? Theme.textMuted : Theme.text }
                    // Made once the row has a subtitle (see the value texts below).
                    VeltoKeptPart {
                        width: parent.width
                        wanted: root.subtitle !== ""
                        sourceComponent: VeltoClippedText {
                            objectName: "row-subtitle"
                            text: root.subtitle
                            maximumLineCount: Math.max(root.subtitleLines, root.stacksTrailing ? 2 : 1)
                            font: VeltoType.bodySm
                            color: Theme.textSecondary
                        }
                    }
                }
                Row {
                    id: ends
                    height: parent.height
                    Item { width: trailingPart.width > 0 ? 16 : 0; height: 1 }
                    Item {
                        id: trailingPart
                        height: parent.height
                        width: root.variant === "nav" ? (root.value !== "" ? navValue.implicitWidth : 0)
                             : root.variant === "ledger" ? ledgerAmount.implicitWidth
                             : root.variant === "pick" ? 22
                             : Math.max(billColumn.implicitWidth, root.figureWidth)
                        // A text made with nothing to say has every list it stands in walk its
                        // content on each move, for as long as it lives (Qt Quick watches a text
                        // for the viewport until it has laid one out): the row's texts that may
                        // say nothing are made once they have something to say.
                        VeltoKeptPart {
                            id: navValue
                            wanted: root.variant === "nav" && root.value !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: Text {
                                text: root.value; textFormat: Text.PlainText
                                font: VeltoType.body; color: Theme.textSecondary
                            }
                        }
                        // The amounts and the action are made only for the rows that show them: a
                        // list makes a row as it scrolls in, and most rows show none of them.
                        Loader {
                            id: ledgerAmount
                            active: root.variant === "ledger"
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: MoneyText {
                                minor: root.amount !== undefined ? root.amount : 0
                                currency: root.currency
                                signed_: true
                                font: VeltoType.money
                                color: root.negative ? Theme.danger : Theme.success
                            }
                        }
                        VeltoGlyphIcon {
                            visible: root.variant === "pick"
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: root.selected ? "checkCircle" : "radio"; size: 22; width: 22; height: 22
                            glyphColor: root.selected ? Theme.primary : Theme.textMuted
                        }
                        // Figures stand at the row's end side, as the pill below (anchored, so
                        // mirrored with the row): the right in English, the left in Arabic.
                        // Made for bill rows alone: most rows never show it.
                        VeltoKeptPart {
                            id: billColumn
                            wanted: root.variant === "bill"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            sourceComponent: Column {
                                spacing: 4
                                Loader { x: VeltoLocale.rtl ? 0 : parent.width - width; sourceComponent: root.trailingValue }
                                Loader {
                                    x: VeltoLocale.rtl ? 0 : parent.width - width
                                    active: !root.trailingValue && root.amount !== undefined
                                    visible: active
                                    sourceComponent: MoneyText {
                                        objectName: "bill-amount"
                                        minor: root.amount !== undefined ? root.amount : 0
                                        currency: root.currency
                                        font: VeltoType.money; color: Theme.text
                                    }
                                }
                                VeltoKeptPart {
                                    x: VeltoLocale.rtl ? 0 : parent.width - width
                                    wanted: !root.trailingValue && root.amount === undefined && root.value !== ""
                                    sourceComponent: Text {
                                        objectName: "bill-value"
                                        text: root.value; textFormat: Text.PlainText
                                        font: VeltoType.numMd; color: Theme.text
                                    }
                                }
                                VeltoKeptPart {
                                    anchors.right: parent.right
                                    wanted: root.status !== undefined
                                    sourceComponent: VeltoStatusPill {
                                        status: root.status !== undefined ? root.status : ({ label: "", tone: "neutral" })
                                    }
                                }
                            }
                        }
                    }
                    Item { visible: root.actionLabel !== ""; width: 12; height: 1 }
                    Loader {
                        id: actionLoader
                        active: root.actionLabel !== ""
                        visible: active
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: VeltoButton {
                            variant: "secondary"; size: "compact"
                            label: root.actionLabel
                            enabled: root.hasAction
                            onClicked: root.action()
                        }
                    }
                    // The end control's place on this line (it stands over it), none while it
                    // stands on a line of its own.
                    Item {
                        id: trailingSlot
                        visible: !!root.trailing && !root.stacksTrailing
                        width: 12 + trailingLoader.implicitWidth
                        height: 1
                    }
                    Item { visible: chevron.visible; width: 12; height: 1 }
                    VeltoGlyphIcon {
                        id: chevron
                        objectName: "row-chevron"
                        visible: root.variant !== "pick" && root.tappable && root.showChevron
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "chevronForward"; size: 18; width: 18; height: 18
                        glyphColor: Theme.textMuted
                    }
                }
            }
            // The end control: in its place on the line, or below it at the end side (the right,
            // the left in Arabic).
            Loader {
                id: trailingLoader
                LayoutMirroring.enabled: VeltoLocale.rtl
                LayoutMirroring.childrenInherit: true
                sourceComponent: root.trailing
                x: root.stacksTrailing ? (VeltoLocale.rtl ? 20 : parent.width - 20 - width)
                   : line.x + ends.x + trailingSlot.x + (VeltoLocale.rtl ? 0 : 12)
                y: root.stacksTrailing ? root.firstLineHeight - 4 : (root.firstLineHeight - height) / 2
            }
        }
    }
    TapHandler {
        enabled: root.tappable
        onTapped: { Haptics.selection(); root.tapped() }
    }
}
