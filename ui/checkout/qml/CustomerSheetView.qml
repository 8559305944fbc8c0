import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// Finds or creates the sale's customer: the search (the first 8 matches, each opening its card from
// the trailing tile), then, one way, the create form. A pick goes to `pickHandler` when given, else to
// the charge sheet's attach; the sheet then closes itself.
Item {
    id: view
    objectName: "customer-sheet"
    property alias charge: model.charge
    property alias shared: model.shared
    property alias pickHandler: model.pickHandler
    property string title
    property string initialQuery
    readonly property alias model: model
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }

    implicitWidth: 540
    implicitHeight: Math.min(body.implicitHeight + 40, 640)

    // The card of one customer, over this sheet.
    property var cardCustomer
    function openCard(customer) {
        cardCustomer = customer
        return Overlays.showVeltoSheet(view, cardC, { size: "hug", maxWidth: 540 })
    }
    Component {
        id: cardC
        CustomerCardView { customer: view.cardCustomer; shared: view.shared; charge: view.charge }
    }

    CustomerSheet {
        id: model
        onCloseRequested: Overlays.close(view)
    }
    Component.onCompleted: {
        model.begin(initialQuery)
        search.text = model.query
        search.input.forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 40
        clip: true
        Column {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Text {
                width: parent.width
                text: view.title !== "" ? view.title : view.tr("customers.sheet_title")
                font: VeltoType.h3
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            VeltoField {
                id: search
                objectName: "customer-search"
                visible: !model.creating
                width: parent.width
                kind: "search"
                hint: view.tr("customers.search_hint")
                onTextChanged: if (!model.creating && text !== model.query) model.search(text)
            }
            Text {
                objectName: "customer-none"
                visible: !model.creating && model.results.count === 0
                text: view.tr("customers.none_found")
                font: VeltoType.body
                color: Theme.textMuted
            }
            Repeater {
                model: view.model.creating ? null : view.model.results
                delegate: Rectangle {
                    id: tile
                    required property int index
                    required property string name
                    required property string phone
                    required property string balanceLabel
                    required property bool pending
                    required property bool isMember
                    required property var customer
                    objectName: "customer-tile-" + index
                    width: body.width
                    height: 60
                    radius: 12
                    color: Theme.surfaceMuted
                    readonly property string second: [phone !== "" ? VeltoFormat.ltr(phone) : "",
                                                      balanceLabel,
                                                      pending ? view.tr("customers.pending") : ""]
                                                     .filter(s => s !== "").join(" · ")
                    Accessible.role: Accessible.Button
                    Accessible.name: isMember ? name + ", " + view.tr("customers.member") : name
                    TapHandler { onTapped: view.model.pick(tile.index) }
                    Column {
                        x: VeltoLocale.rtl ? card.width + 24 : 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24 - card.width - 12
                        spacing: 2
                        Row {
                            spacing: 8
                            width: parent.width
                            Text {
                                width: Math.min(implicitWidth, parent.width - (tag.visible ? tag.width + 8 : 0))
                                text: tile.name
                                elide: Text.ElideRight
                                font: VeltoType.title
                                color: Theme.text
                            }
                            VeltoTag { id: tag; visible: tile.isMember; label: view.tr("customers.member") }
                        }
                        Text {
                            visible: tile.second !== ""
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: tile.second
                            elide: Text.ElideRight
                            font: VeltoType.bodySm
                            color: Theme.textMuted
                        }
                    }
                    VeltoGlyphTile {
                        id: card
                        objectName: "customer-card-" + tile.index
                        anchors.verticalCenter: parent.verticalCenter
                        x: VeltoLocale.rtl ? 12 : parent.width - width - 12
                        size: "compact"
                        glyph: "user"
                        fill: Theme.surface
                        semanticLabel: view.tr("customers.view_card") + ": " + tile.name
                        onTapped: view.openCard(tile.customer)
                    }
                }
            }
            VeltoButton {
                objectName: "customer-add"
                visible: !model.creating && model.canCreate
                variant: "secondary"
                label: view.tr("customers.add_new")
                onClicked: {
                    model.openCreate()
                    nameField.text = model.seedName
                    phoneField.text = model.seedPhone
                    nameField.input.forceActiveFocus()
                }
            }
            VeltoField {
                id: nameField
                objectName: "customer-name"
                visible: model.creating
                width: parent.width
                kind: "name"
                hint: view.tr("customers.name")
                nextFocus: phoneField
            }
            VeltoField {
                id: phoneField
                objectName: "customer-phone"
                visible: model.creating
                width: parent.width
                kind: "phone"
                hint: view.tr("customers.phone")
                input.validator: RegularExpressionValidator { regularExpression: /[0-9+()\- ]*/ }
            }
            VeltoButton {
                objectName: "customer-save"
                visible: model.creating
                width: parent.width
                label: view.tr("customers.save")
                onClicked: model.save(nameField.text, phoneField.text)
            }
            Text {
                objectName: "customer-error"
                visible: model.error !== undefined
                width: parent.width
                wrapMode: Text.Wrap
                text: view.rev >= 0 && model.error !== undefined ? Texts.of(model.error) : ""
                font: VeltoType.bodySm
                color: Theme.danger
            }
        }
    }
}
