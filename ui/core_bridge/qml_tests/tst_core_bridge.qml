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
