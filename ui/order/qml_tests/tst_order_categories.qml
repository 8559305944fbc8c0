import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The sell screen's categories on the scripted core: a late answer (placeholders until it comes),
// a failed read (the catalog's text, never the core's English detail; a retry reads again), an
// empty menu, and answers out of order (only the last read's answer counts, whichever comes first).
Item {
    id: root
    width: 800
    height: 200

    readonly property int fnListCategories: 164

    Component {
        id: listC
        CategoryList {
            width: 800
            notifier: CategoriesNotifier { shared: scripted.newSharedState() }
        }
    }

    Component { id: sellC; SellScreen { width: 800; height: 600 } }

    TestCase {
        name: "OrderCategories"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.lateFor(fnListCategories, false)
            scripted.replyTo(fnListCategories, scripted.categories([]))
        }
        function cleanup() {
            scripted.lateFor(fnListCategories, false)
            for (const call of scripted.pendingCalls())
                scripted.releaseCall(call)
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
        function names(list) {
            const view = find(list, "categories")
            const out = []
            for (let i = 0; i < view.count; ++i) {
                view.currentIndex = i
                out.push(view.currentItem.label)
            }
            return out
        }
        // The calls of list_categories still waiting, oldest first.
        function pendingReads() {
            const log = scripted.callLog()
            return scripted.pendingCalls().filter(i => log[i].name === "list_categories")
        }

        function test_a_late_answer_shows_placeholders_until_it_comes() {
            scripted.lateFor(fnListCategories)
            const list = createTemporaryObject(listC, root)
            compare(scripted.calls(fnListCategories), 1)
            verify(list.notifier.loading)
            verify(find(list, "categories-loading").visible)
            verify(!find(list, "categories").visible)

            const reads = pendingReads()
            compare(reads.length, 1)
            verify(scripted.releaseCallWith(reads[0], scripted.categories(["Coffee", "Tea"])))
            tryCompare(list.notifier, "loading", false)
            verify(!find(list, "categories-loading").visible)
            verify(find(list, "categories").visible)
            compare(names(list), ["Coffee", "Tea"])
        }

        function test_a_failed_read_shows_the_catalog_text_and_a_retry_reads_again() {
            scripted.replyTo(fnListCategories, scripted.failed(CoreErrors.Internal, "database disk image is malformed"))
            const list = createTemporaryObject(listC, root)
            tryVerify(() => list.notifier.error !== undefined)
            const error = find(list, "categories-error")
            verify(error.visible)
            // The fake's texts show each key as itself: the generic text's key, not the detail.
            compare(error.text, "err.generic")
            verify(!find(list, "categories").visible)

            scripted.replyTo(fnListCategories, scripted.categories(["Coffee"]))
            mouseClick(find(list, "categories-retry"))
            compare(scripted.calls(fnListCategories), 2)
            tryCompare(list.notifier, "loading", false)
            compare(list.notifier.error, undefined)
            verify(!error.visible)
            compare(names(list), ["Coffee"])
        }

        function test_an_empty_menu_shows_the_empty_text() {
            const list = createTemporaryObject(listC, root)
            tryVerify(() => list.notifier.empty)
            verify(find(list, "categories-empty").visible)
            compare(find(list, "categories-empty").text, "order.empty")
            verify(!find(list, "categories-loading").visible)
        }

        function test_the_sell_screen_reads_the_categories_once_handed_its_scope() {
            scripted.replyTo(fnListCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(171, scripted.menuItems([]))  // list_menu_items
            const screen = createTemporaryObject(sellC, root)
            // No scope: nothing is read, the least page as it was.
            compare(scripted.calls(fnListCategories), 0)
            compare(find(screen, "categories"), null)
            screen.shared = scripted.newSharedState()
            compare(scripted.calls(fnListCategories), 1)
            tryVerify(() => find(screen, "category-c1") !== null)
        }

        function test_answers_out_of_order_keep_the_last_reads_data() {
            return [
                { tag: "the later answer first", laterFirst: true },
                { tag: "the earlier answer first", laterFirst: false },
            ]
        }
        function test_answers_out_of_order_keep_the_last_reads(data) {
            scripted.lateFor(fnListCategories)
            const list = createTemporaryObject(listC, root)
            list.notifier.reload()
            const reads = pendingReads()
            compare(reads.length, 2)
            const earlier = scripted.categories(["Coffee", "Cake"])
            const later = scripted.categories(["Tea"])
            if (data.laterFirst) {
                verify(scripted.releaseCallWith(reads[1], later))
                tryCompare(list.notifier, "loading", false)
                verify(scripted.releaseCallWith(reads[0], earlier))
            } else {
                verify(scripted.releaseCallWith(reads[0], earlier))
                wait(0)
                // The earlier read's answer is stale: still reading.
                verify(list.notifier.loading)
                compare(find(list, "categories").count, 0)
                verify(scripted.releaseCallWith(reads[1], later))
                tryCompare(list.notifier, "loading", false)
            }
            wait(0)
            compare(names(list), ["Tea"])
        }
    }
}
