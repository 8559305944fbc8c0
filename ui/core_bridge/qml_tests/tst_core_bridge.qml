import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem

TestCase {
    name: "CoreBridge"

    function init() {
        verify(coreStarted, "the core started on its temporary store")
    }

    function test_records() {
        const item = samples.menuItem(1)
        compare(item.name, "مرحبا Ana")
        compare(item.basePriceMinor, -1)
        compare(item.description, "مرحبا Ana")
        compare(samples.menuItem(0).description, undefined)
        compare(item.sizes.length, 1)
        compare(item.sizes[0].label, "مرحبا Ana")
        compare(item.allowedAddonIds.length, 1)
        compare(samples.menuItem(2).recipeSteps.length, 3)
        const names = samples.menuItem(2).recipeSteps.map(step => step.note === undefined)
        compare(names, [true, false, false])
        compare(samples.error(CoreErrors.Server).kind, CoreErrors.Server)
        compare(samples.error(CoreErrors.Server).kindName, "server")
    }

    function test_syncCalls() {
        const route = Core.appRoute()
        verify(route.ok)
        compare(route.value, CoreEnums.DeviceSetup)
        const config = Core.deviceConfig().value
        compare(config.branchId, undefined)
        compare(config.reconfiguring, false)

        const revision = Texts.revision
        verify(Core.setLocale("ar_EG").ok)
        verify(Texts.revision > revision)
        compare(Texts.tr("err.generic"), "حدث خطأ ما.")
        compare(Core.formatMoney(2500, "EGP", false).value, "\u206625.00\u2069 ج.م")
        compare(Core.formatMoney(-2500, "EGP", true).value, "\u2066\u221225.00\u2069 ج.م")
        verify(Core.setLocale("en").ok)
        compare(Core.formatMoney(2500, "EGP", true).value, "+EGP 25.00")
        compare(Core.formatMoney(0, "EGP", true).value, "EGP 0.00")
        compare(Texts.tr("err.generic"), "Something went wrong.")
    }

    // A count with its noun takes the family's plural form as the core's catalog picks it, in the
    // language the tag's language part names ("ar_EG" and "ar-EG" are Arabic, "AR" is not).
    function test_countsTakeTheirPluralForms_data() {
        const n = (count) => "\u2066" + count + "\u2069"
        return [
            { tag: "one order", locale: "en", key: "till.order_count", count: 1, text: n(1) + " order" },
            { tag: "no orders", locale: "en", key: "till.order_count", count: 0, text: n(0) + " orders" },
            { tag: "two items", locale: "en", key: "order.item_count", count: 2, text: n(2) + " items" },
            { tag: "upper-case AR is English", locale: "AR", key: "tables.seat_count", count: 2, text: n(2) + " seats" },
            { tag: "one order ar_EG", locale: "ar_EG", key: "till.order_count", count: 1, text: "طلب واحد" },
            { tag: "two orders ar_EG", locale: "ar_EG", key: "till.order_count", count: 2, text: "طلبان" },
            { tag: "three orders ar_EG", locale: "ar_EG", key: "till.order_count", count: 3, text: n(3) + " طلبات" },
            { tag: "eleven items ar-EG", locale: "ar-EG", key: "order.item_count", count: 11, text: n(11) + " صنفًا" },
            { tag: "a hundred items ar", locale: "ar", key: "order.item_count", count: 100, text: n(100) + " صنف" },
            { tag: "two guests ar_EG", locale: "ar_EG", key: "tables.guest_count", count: 2, text: "ضيفان" },
            { tag: "four guests ar", locale: "ar", key: "tables.guest_count", count: 4, text: n(4) + " ضيوف" },
            { tag: "one seat ar", locale: "ar", key: "tables.seat_count", count: 1, text: "مقعد واحد" },
            { tag: "103 seats ar", locale: "ar", key: "tables.seat_count", count: 103, text: n(103) + " مقاعد" },
            { tag: "no covers ar", locale: "ar", key: "waiter.cover_count", count: 0, text: n(0) + " فرد" },
            { tag: "twelve covers ar", locale: "ar", key: "waiter.cover_count", count: 12, text: n(12) + " فردًا" }
        ]
    }
    function test_countsTakeTheirPluralForms(data) {
        verify(Core.setLocale(data.locale).ok)
        VeltoLocale.set(data.locale)
        compare(Texts.counted(data.key, data.count), data.text)
        verify(Core.setLocale("en").ok)
        VeltoLocale.set("en")
    }

    // The kit's amounts read exactly as the core's money text, in either language: the screens
    // show amounts through the kit and the core's texts carry its money.
    function test_theKitsMoneyIsTheCoresMoneyText() {
        for (const locale of ["en", "ar"]) {
            verify(Core.setLocale(locale).ok)
            for (const [minor, signed] of [[0, false], [2500, false], [-2500, false], [123456789, true], [-1, true]])
                compare(VeltoFormat.money(minor, "EGP", locale, signed), Core.formatMoney(minor, "EGP", signed).value,
                        locale + " " + minor)
        }
        verify(Core.setLocale("en").ok)
    }

    function test_portCalls() {
        const categories = Core.listCategories()
        tryCompare(categories, "done", true)
        verify(categories.ok)
        compare(categories.value.length, 0)

        const refresh = Core.refreshCatalog()
        tryCompare(refresh, "done", true)
        verify(!refresh.ok)
        compare(refresh.veltoError.kind, CoreErrors.Unauthenticated)
        compare(Texts.of(refresh.error), "Sign in first.")
    }

    function test_callsInFlight() {
        const pending = []
        for (let i = 0; i < 20; ++i)
            pending.push(i % 2 === 0 ? Core.listCategories() : Core.refreshCatalog())
        tryVerify(() => pending.every(p => p.done), 10000)
        for (let i = 0; i < 20; ++i)
            compare(pending[i].ok, i % 2 === 0, "call " + i)
    }
}
