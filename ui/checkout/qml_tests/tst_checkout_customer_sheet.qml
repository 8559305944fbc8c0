import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// The customer sheet by object name on the scripted core: the first 8 matches, the create form's
// seed, a blank phone sent as none, and a pick handed to the caller's handler once.
Item {
    id: root
    width: 540
    height: 800

    readonly property int fnCan: scripted.fn.can
    readonly property int fnCreateCustomer: scripted.fn.createCustomer
    readonly property int fnSearchCustomers: scripted.fn.searchCustomers
    property var picks: []

    Component {
        id: sheetC
        CustomerSheetView {
            width: 540
            height: 800
            shared: scripted.newSharedState()
            pickHandler: customer => root.picks.push(customer.id)
        }
    }

    TestCase {
        name: "CheckoutCustomerSheet"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            root.picks = []
            scripted.replyTo(fnCan, scripted.okBool(true))
            scripted.replyTo(fnSearchCustomers, scripted.customers([]))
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
        function lastCall(fn) {
            const log = scripted.callLog().filter(c => c.function === fn)
            return log[log.length - 1]
        }
        function people(n) {
            const out = []
            for (let i = 0; i < n; ++i)
                out.push({ id: "c" + i, name: "Customer " + i })
            return out
        }

        function test_only_the_first_eight_matches_are_listed() {
            scripted.replyTo(fnSearchCustomers, scripted.customers(people(11)))
            const sheet = createTemporaryObject(sheetC, root, { initialQuery: "  cus " })
            compare(lastCall(fnSearchCustomers).args[0], "cus", "the seed is searched trimmed")
            compare(find(sheet, "customer-search").text, "cus")
            waitForRendering(sheet)
            verify(find(sheet, "customer-tile-7") !== null)
            compare(find(sheet, "customer-tile-8"), null)
            verify(!find(sheet, "customer-none").visible)
        }

        function test_the_form_is_seeded_by_the_search_text_data() {
            return [
                { tag: "7 digits and a space", typed: "0123456 7", name: "", phone: "0123456 7" },
                { tag: "4 letters, a space, 2 digits", typed: "Mona 12", name: "Mona 12", phone: "" },
            ]
        }
        function test_the_form_is_seeded_by_the_search_text(data) {
            const sheet = createTemporaryObject(sheetC, root, { initialQuery: data.typed })
            mouseClick(find(sheet, "customer-add"))
            tryCompare(find(sheet, "customer-name"), "text", data.name)
            compare(find(sheet, "customer-phone").text, data.phone)
            verify(!find(sheet, "customer-search").visible)
        }

        function test_a_blank_phone_goes_as_none_and_the_pick_reaches_the_handler_once() {
            scripted.replyTo(fnCreateCustomer, scripted.customer({ id: "new", name: "Mona" }))
            const sheet = createTemporaryObject(sheetC, root, { initialQuery: "Mona" })
            mouseClick(find(sheet, "customer-add"))
            find(sheet, "customer-phone").text = "   "
            mouseClick(find(sheet, "customer-save"))
            const call = lastCall(fnCreateCustomer)
            compare(call.args[0], "Mona")
            verify(call.args[1] === undefined || call.args[1] === null, "no phone: none")
            compare(root.picks, ["new"])
        }
    }
}
