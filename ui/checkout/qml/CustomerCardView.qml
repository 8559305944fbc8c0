import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// One customer's card: the name, the phone (or "No phone"), the member and sync tags, the balance,
// and the saved addresses when the user may see them.
Item {
    id: view
    objectName: "customer-card"
    property alias customer: card.customer
    property alias shared: card.shared
    // Where the core comes from without a shared state.
    property ChargeSheet charge
    readonly property alias card: card
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }

    implicitWidth: 540
    implicitHeight: Math.min(body.implicitHeight + 48, 640)

    CustomerCardSheet { id: card; charge: view.charge }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        Column {
            id: body
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 10
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.tr("customers.card_title")
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
            Text {
                objectName: "customer-card-name"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.customer !== undefined ? card.customer.name : ""
                font: VeltoType.h2
                color: Theme.text
                Accessible.role: Accessible.Heading
            }
            Flow {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                spacing: 8
                Text {
                    objectName: "customer-card-phone"
                    text: card.phone !== "" ? VeltoFormat.ltr(card.phone) : view.tr("customers.no_phone")
                    font: VeltoType.body
                    color: Theme.text
                }
                VeltoTag {
                    visible: card.customer !== undefined && card.customer.isMember
                    tone: "accent"
                    label: view.tr("customers.member")
                }
                Text {
                    visible: text !== ""
                    text: card.customer !== undefined && card.customer.balanceLabel !== undefined ? card.customer.balanceLabel : ""
                    font.family: VeltoType.body.family
                    font.pixelSize: VeltoType.body.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                VeltoTag {
                    objectName: "customer-card-pending"
                    visible: card.customer !== undefined && card.customer.pending
                    label: view.tr("customers.pending")
                }
            }
            Column {
                visible: card.showAddresses
                width: parent.width
                spacing: 8
                VeltoHairline { width: parent.width }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: view.tr("customers.addresses")
                    font: VeltoType.title
                    color: Theme.text
                }
                Text {
                    objectName: "customer-card-error"
                    visible: card.error !== undefined
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: view.rev >= 0 && card.error !== undefined ? Texts.of(card.error) : ""
                    font: VeltoType.bodySm
                    color: Theme.danger
                }
                SkeletonRow { visible: card.loading; width: parent.width }
                SkeletonRow { visible: card.loading; width: parent.width }
                Text {
                    objectName: "customer-card-no-addresses"
                    visible: !card.loading && card.error === undefined && card.addresses.length === 0
                    text: view.tr("customers.addresses_empty")
                    font: VeltoType.body
                    color: Theme.textMuted
                }
                Repeater {
                    model: card.addresses
                    delegate: Column {
                        required property var modelData
                        required property int index
                        objectName: "customer-address-" + index
                        width: body.width
                        spacing: 2
                        readonly property string head: VeltoFormat.line([VeltoFormat.isolate(modelData.label || ""),
                                                        modelData.orderCount > 1
                                                            ? (view.rev >= 0 ? Texts.counted("customers.address_uses", modelData.orderCount) : "") : ""],
                                                        VeltoLocale.code)
                        Text {
                            visible: parent.head !== ""
                            width: parent.width
                            text: parent.head
                            font.family: VeltoType.bodySm.family
                            font.pixelSize: VeltoType.bodySm.pixelSize
                            font.weight: Font.DemiBold
                            color: Theme.text
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        Text {
                            visible: modelData.address !== ""
                            width: parent.width
                            text: modelData.address
                            font: VeltoType.body
                            color: Theme.text
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        Text {
                            visible: modelData.detail !== ""
                            width: parent.width
                            text: modelData.detail
                            font: VeltoType.bodySm
                            color: Theme.textMuted
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }
    }
}
