import QtQuick
import Velto.DesignSystem
import Velto.Order

// One menu item on the grid: its picture or its initials, its name, its price and, when the cart
// holds some, how many. Reports taps (with the point a flight starts at) and long presses only.
Rectangle {
    id: tile
    required property string itemId
    required property string name
    required property var priceMinor
    required property string kind
    required property var inCart
    // The item's picture (a file URL in the core's picture folder); none: its initials.
    property string picture
    property string currency
    // The colour of the item's category (of its own name when it has none).
    property color accent: Theme.primary
    signal tapped(point centre)
    signal pressed()

    readonly property bool inTheCart: inCart > 0
    readonly property string badge: kind === "combo" && Texts.revision >= 0 ? Texts.tr("combo.badge") : ""
    objectName: "tile-" + itemId
    // One button to assistive technology: its name, its badge and its price.
    Accessible.role: Accessible.Button
    Accessible.checked: inTheCart
    Accessible.name: [name, badge, VeltoFormat.money(Number(priceMinor), currency, VeltoLocale.code, false)]
        .filter(part => part !== "").join(", ")
    radius: 14
    color: Theme.surface
    border.width: inTheCart ? 2 : 1
    border.color: inTheCart ? accent : Theme.border
    Behavior on border.color { ColorAnimation { duration: 220; easing.type: Easing.OutQuad } }

    Rectangle {
        id: art
        objectName: "tile-art-" + tile.itemId
        x: 1; y: 1
        width: parent.width - 2
        height: width * 0.75
        radius: 13
        color: Theme.surface
        clip: true
        // Without a picture: a wash of the colour from the top start corner to the bottom end one,
        // a ring of it half out past the bottom end corner, and the initials.
        TileWash {
            id: wash
            objectName: "tile-wash-" + tile.itemId
            visible: !photo.ready
            anchors.fill: parent
            mirrored: tile.LayoutMirroring.enabled
            radius: art.radius
            from: Theme.alpha(tile.accent, Theme.dark ? 0.22 : 0.12)
            to: Theme.alpha(tile.accent, Theme.dark ? 0.12 : 0.22)
            ring: Theme.alpha(tile.accent, 0.18)
        }
        Text {
            visible: !photo.ready
            anchors.centerIn: parent
            text: SellRules.monogramOf(tile.name)
            textFormat: Text.PlainText
            font.family: VeltoType.h1.family
            font.weight: Font.DemiBold
            font.pixelSize: Math.min(34, art.height * 0.34)
            font.letterSpacing: 0.5
            color: Theme.alpha(tile.accent, Theme.dark ? 0.8 : 0.7)
        }
        // The picture, made only for an item that has one; until it is decoded (or when it cannot
        // be) the wash shows.
        Loader {
            id: photo
            anchors.fill: parent
            active: tile.picture !== ""
            readonly property bool ready: item !== null && item.status === Image.Ready
            sourceComponent: Image {
                objectName: "tile-picture-" + tile.itemId
                visible: status === Image.Ready
                source: tile.picture
                // Decoded at the tile's width in device pixels, never at the file's own size.
                sourceSize.width: Math.max(1, Math.round(art.width * Screen.devicePixelRatio))
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
            }
        }
        // A combo's tag at the top start, kept clear of the count while it shows (32 from the end
        // edge at least, else 8).
        // Made for combos alone: most tiles show none.
        VeltoKeptPart {
            wanted: tile.kind === "combo"
            anchors.top: parent.top; anchors.left: parent.left; anchors.margins: 8
            sourceComponent: VeltoTag {
                objectName: "tile-combo-" + tile.itemId
                label: tile.badge
                tone: "accent"
                width: Math.min(implicitWidth, Math.max(0, art.width - 8 - (tile.inTheCart ? Math.max(32, countPart.width + 12) : 8)))
            }
        }
    }
    // How many the cart holds: a pill of the colour, edged with the surface, at least 26 across;
    // made only while the cart holds some.
    Loader {
        id: countPart
        active: tile.inTheCart
        anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 8
        sourceComponent: Rectangle {
            objectName: "tile-count-" + tile.itemId
            width: Math.max(26, count.implicitWidth + 16); height: 26; radius: 13
            color: tile.accent
            border.width: 1.5
            border.color: Theme.surface
            Text {
                id: count
                anchors.centerIn: parent
                text: String(tile.inCart)
                textFormat: Text.PlainText
                LayoutMirroring.enabled: false
                font: VeltoType.with(VeltoType.title, 13, 700)
                color: Theme.surface
            }
        }
    }
    // The name and price, 10 below the picture, 12 from the sides. Nothing here clips: the marks
    // above Arabic letters rise past the top of the name's first line, into the space above it.
    Column {
        id: lower
        anchors.top: art.bottom
        anchors.topMargin: 10
        anchors.left: parent.left; anchors.right: parent.right
        anchors.leftMargin: 12; anchors.rightMargin: 12
        spacing: 4
        readonly property var fit: SellRules.nameFit(tile.name, width)
        Text {
            objectName: "tile-name-" + tile.itemId
            width: parent.width
            height: 37.5
            text: tile.name
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.title, lower.fit.size, 0, NaN)
            lineHeightMode: Text.FixedHeight
            lineHeight: 18.75
            color: Theme.text
            maximumLineCount: lower.fit.wraps ? 2 : 1
            wrapMode: lower.fit.wraps ? Text.Wrap : Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
        }
        MoneyText {
            objectName: "tile-price-" + tile.itemId
            minor: Number(tile.priceMinor)
            currency: tile.currency
            x: VeltoLocale.rtl ? parent.width - width : 0
            // Scaled down, never up, to fit the tile, from its start.
            scale: implicitWidth > parent.width && parent.width > 0 ? parent.width / implicitWidth : 1
            transformOrigin: VeltoLocale.rtl ? Item.Right : Item.Left
            font: VeltoType.money
            quietCurrency: true
            color: Theme.textSecondary
        }
    }
    TapHandler {
        longPressThreshold: 0.5
        onTapped: tile.tapped(tile.mapToGlobal(tile.width / 2, tile.height / 2))
        onLongPressed: tile.pressed()
    }
}
