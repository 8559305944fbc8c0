import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// The linked-customer row by object name on the scripted core: its line with and without the
// contact, the member tag, no space at all for a customer the core does not know or cannot read,
// and a tap that opens the customer's card.
Item {
    id: root
    width: 540
    height: 800

    readonly property int fnCan: scripted.fn.can
    readonly property int fnCustomerById: scripted.fn.customerById

    Component { id: shellC; VeltoShell { width: 540; height: 800 } }
    Component {
        id: rowC
        LinkedCustomerRow {
            width: 400
            shared: scripted.newSharedState()
        }
    }

    TestCase {
        name: "CheckoutLinkedCustomer"
        when: windowShown

        property var shell: null

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.replyTo(fnCan, scripted.okBool(false))
            shell = createTemporaryObject(shellC, root)
        }
        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_the_line_names_the_customer_with_or_without_the_contact_data() {
            return [
                { tag: "no contact", contact: "", line: "Mona Hassan" },
                { tag: "a contact", contact: "Omar",
                  line: Texts.tr("customers.ordered_by_for").replace("{customer}", "Mona Hassan").replace("{contact}", "Omar") },
            ]
        }
        function test_the_line_names_the_customer_with_or_without_the_contact(data) {
            scripted.replyTo(fnCustomerById, scripted.customerFound({ id: "c1", name: "Mona Hassan", isMember: true }))
            const row = createTemporaryObject(rowC, shell, { customerId: "c1", contact: data.contact })
            verify(row.visible)
            compare(find(row, "linked-customer-line").text, data.line)
            compare(scripted.callLog().filter(c => c.function === fnCustomerById)[0].args[0], "c1")
            verify(row.height >= 32)
        }

        function test_an_unknown_or_unreadable_customer_takes_no_space_data() {
            return [
                { tag: "unknown", reply: () => scripted.customerFound({}) },
                { tag: "a failed read", reply: () => scripted.failed(6, "store") },
            ]
        }
        function test_an_unknown_or_unreadable_customer_takes_no_space(data) {
            scripted.replyTo(fnCustomerById, data.reply())
            const row = createTemporaryObject(rowC, shell, { customerId: "c9" })
            verify(!row.visible)
            compare(row.height, 0)
        }

        function test_a_tap_opens_the_customers_card() {
            scripted.replyTo(fnCustomerById, scripted.customerFound({ id: "c1", name: "Mona Hassan" }))
            const row = createTemporaryObject(rowC, shell, { customerId: "c1" })
            waitForRendering(row)
            compare(find(shell, "customer-card"), null)
            mouseClick(row)
            tryVerify(() => find(shell, "customer-card") !== null, 5000, "the card opened")
            compare(find(shell, "customer-card-name").text, "Mona Hassan")
        }
    }
}
