import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// A sale's receipt on screen as a slip of paper: the printed receipt's blocks, in fixed paper
// colours whatever the theme, money in "en".
Rectangle {
    id: paper
    objectName: "receipt-paper"
    property alias receipt: model.receipt
    property alias shared: model.shared
    property alias branchName: model.branchName
    property alias currency: model.currency
    property alias logoPath: model.logoPath
    readonly property alias model: model
    readonly property color ink: "#1A1A1A"
    readonly property color grey: "#6B6B6B"
    readonly property int rev: Texts.revision
    // The paper reads in the app's language: an Arabic slip starts at the right.
    readonly property bool rtl: VeltoLocale.rtl
    readonly property int start: rtl ? Text.AlignRight : Text.AlignLeft
    // The slip's type: the kit's mono, whose Arabic comes from the kit's sans. Every text here
    // names a kit family: a font's own name, or none, leaves its Arabic to whatever the system
    // offers (a monospaced Arabic face sets each letter in a cell of its own, "كا بتشينو").
    readonly property string face: VeltoType.money.family

    ReceiptPaperNotifier { id: model }

    width: Math.min(360, parent ? parent.width : 360)
    implicitHeight: column.implicitHeight + 36
    color: "#FFFFFF"
    border.color: "#CCCCCC"
    radius: 10
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 6
        Repeater {
            model: paper.rev >= 0 ? paper.model.rows : []
            delegate: Loader {
                required property var modelData
                required property int index
                objectName: "paper-row-" + index
                width: column.width
                readonly property var row: modelData
                sourceComponent: row.kind === "rule" ? ruleC
                    : row.kind === "money" ? moneyC
                    : row.kind === "orderBox" ? boxC
                    : row.kind === "logo" ? logoC
                    : row.kind === "stub" ? stubC
                    : row.kind === "getApp" ? appC : textC
            }
        }
    }

    Component {
        id: textC
        Text {
            readonly property var row: parent.row
            width: parent.width
            text: row.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: paper.face
            font.pixelSize: row.size
            font.weight: row.weight
            color: row.voided ? "#B71C1C" : row.muted ? paper.grey : paper.ink
            horizontalAlignment: row.centred ? Text.AlignHCenter : paper.start
        }
    }
    Component {
        id: moneyC
        Item {
            readonly property var row: parent.row
            width: parent.width
            implicitHeight: Math.max(label.implicitHeight, amount.implicitHeight)
            Text {
                id: label
                x: paper.rtl && amount.text !== "" ? amount.implicitWidth + 12 : 0
                width: parent.width - (amount.text !== "" ? amount.implicitWidth + 12 : 0)
                horizontalAlignment: paper.start
                text: row.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: paper.face
                font.pixelSize: row.size
                font.weight: row.bold ? 700 : 400
                color: row.muted ? paper.grey : paper.ink
            }
            Text {
                id: amount
                x: paper.rtl ? 0 : parent.width - width
                text: row.amount !== "" ? VeltoFormat.ltr(row.amount) : ""
                textFormat: Text.PlainText
                font.family: VeltoType.money.family
                font.pixelSize: row.size
                font.weight: row.bold ? 700 : 500
                color: row.muted ? paper.grey : paper.ink
            }
        }
    }
    Component {
        id: ruleC
        Item {
            width: parent.width
            implicitHeight: 3
            Rectangle { y: 1; width: parent.width; height: 1; color: "#CCCCCC" }
        }
    }
    Component {
        id: boxC
        Item {
            readonly property var row: parent.row
            width: parent.width
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "receipt-order-box"
                anchors.horizontalCenter: parent.horizontalCenter
                // As on paper: at most the paper's width, a long number set smaller, never broken.
                width: Math.min(parent.width, number.implicitWidth + 32)
                height: number.implicitHeight + 8
                color: "transparent"
                border.color: paper.ink
                border.width: 2
                Text {
                    id: number
                    objectName: "receipt-order-number"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    text: row.label
                    textFormat: Text.PlainText
                    font.family: paper.face
                    font.pixelSize: 30
                    font.weight: 800
                    color: paper.ink
                }
            }
        }
    }
    Component {
        id: logoC
        Item {
            width: parent.width
            implicitHeight: logo.status === Image.Ready ? logo.paintedHeight : 0
            Image {
                id: logo
                objectName: "receipt-logo"
                anchors.horizontalCenter: parent.horizontalCenter
                source: paper.model.logoSilhouette
                // At most the paper's width and 135 high; a smaller logo keeps its own size.
                width: Math.min(parent.width, implicitWidth)
                height: Math.min(135, implicitHeight)
                fillMode: Image.PreserveAspectFit
            }
        }
    }
    Component {
        id: stubC
        Item {
            readonly property var row: parent.row
            width: parent.width
            implicitHeight: badge.height + 8
            Image {
                id: badge
                objectName: "receipt-badge"
                y: 8
                anchors.horizontalCenter: parent.horizontalCenter
                width: 270
                height: 270 * 331 / 1068
                source: "qrc:/qt/qml/Velto/Checkout/print/badge.png"
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: row.label
            }
        }
    }
    Component {
        id: appC
        Column {
            width: parent.width
            topPadding: 12
            spacing: 0
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Var odediv azu zaz ezivi reza"
                font.family: VeltoType.body.family
                font.pixelSize: 15
                font.weight: 700
                color: paper.ink
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "سيستم واحد للمكان كله"
                font.family: VeltoType.body.family
                font.pixelSize: 15
                font.weight: 700
                color: paper.ink
            }
            Item { width: 1; height: 12 }
            // The printed receipt's own QR pattern: 29 x 29 modules of 4 px.
            Canvas {
                objectName: "receipt-qr"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 116
                height: 116
                renderStrategy: Canvas.Immediate
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.fillStyle = "#FFFFFF"
                    ctx.fillRect(0, 0, width, height)
                    ctx.fillStyle = "#1A1A1A"
                    const rows = paper.model.qrRows
                    for (let y = 0; y < rows.length; ++y)
                        for (let x = 0; x < rows[y].length; ++x)
                            if (rows[y][x] === "#")
                                ctx.fillRect(x * 4, y * 4, 4, 4)
                }
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: VeltoFormat.ltr(paper.model.link)
                font: VeltoType.money
                color: paper.ink
            }
        }
    }
}
