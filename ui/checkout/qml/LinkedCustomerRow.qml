import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// The customer linked to an order, as a card that opens the customer's card; no space at all when
// the core knows no such customer.
Item {
    id: row
    objectName: "linked-customer"
    required property SharedState shared
    property string customerId
    property string contact
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    // Read again once the shared state arrives: a row made before its host's state reads nothing.
    readonly property var customer: rev >= 0 && customerId !== "" && linked.shared !== null ? linked.lookup(customerId) : undefined
    readonly property string mainLine: customer === undefined ? ""
        : contact !== "" ? tr("customers.ordered_by_for").replace("{customer}", customer.name).replace("{contact}", contact)
        : customer.name

    LinkedCustomerNotifier { id: linked; shared: row.shared }

    visible: customer !== undefined
    implicitWidth: 320
    implicitHeight: visible ? Math.max(32, content.implicitHeight + 16) : 0
    Accessible.role: Accessible.Button
    Accessible.name: contact !== "" ? mainLine : tr("customers.linked") + ": " + (customer !== undefined ? customer.name : "")
    Accessible.description: tr("customers.view_card")

    function openCard() {
        return Overlays.showVeltoSheet(row, cardC, { size: "hug", maxWidth: 540 })
    }
    Component {
        id: cardC
        CustomerCardView { customer: row.customer; shared: row.shared }
    }

    VeltoCard {
        anchors.fill: parent
        visible: row.visible
    }
    TapHandler { onTapped: row.openCard() }
    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24
        spacing: 10
        VeltoIcon { name: "person.fill"; size: 18; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
        Column {
            width: parent.width - 18 - 20 - (tag.visible ? tag.width + 10 : 0) - 20
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: row.tr("customers.linked")
                font: VeltoType.labelSm
                color: Theme.textMuted
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "linked-customer-line"
                width: parent.width
                text: row.mainLine
                elide: Text.ElideRight
                font: VeltoType.body
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
        }
        VeltoTag {
            id: tag
            visible: row.customer !== undefined && row.customer.isMember
            tone: "accent"
            label: row.tr("customers.member")
            anchors.verticalCenter: parent.verticalCenter
        }
        VeltoIcon {
            name: "chevron.forward"
            size: 18
            color: Theme.textMuted
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
