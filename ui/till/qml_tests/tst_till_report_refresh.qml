import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Till

// The till report pulled past its top: the host's pull from the server first, and only once it
// ended the report read again, the live till's and a past one's.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnTillReport: scripted.fn.tillDrawerReport
    readonly property int fnTillReportFor: scripted.fn.tillDrawerReportFor

    Component {
        id: sheetC
        TillReportSheet { shared: null; width: 1280; height: 800 }
    }

    TestCase {
        name: "TillReportRefresh"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            const report = scripted.tillReport({ tillId: "t1", tellerName: "Mona", expectedCashMinor: 5000 })
            scripted.replyTo(fnTillReport, report)
            scripted.replyTo(fnTillReportFor, report)
        }

        function test_a_pull_reads_the_report_after_the_hosts_pull_data() {
            return [{ tag: "live", fn: fnTillReport, props: {} },
                    { tag: "past till", fn: fnTillReportFor, props: { tillId: "t9" } }]
        }
        function test_a_pull_reads_the_report_after_the_hosts_pull(data) {
            const props = Object.assign({ shared: scripted.newSharedState() }, data.props)
            const sheet = createTemporaryObject(sheetC, root, props)
            const refresh = findChild(sheet, "till-report-refresh")
            tryVerify(() => refresh.visible && refresh.flickable !== null, 5000, "the report shown")
            let handBack = null
            sheet.pull = (done) => { handBack = done }
            const reads = scripted.calls(data.fn)
            const body = refresh.flickable
            mousePress(body, body.width / 2, 40)
            for (let y = 60; y <= 240; y += 20)
                mouseMove(body, body.width / 2, y)
            tryVerify(() => refresh.pull >= refresh.threshold)
            mouseRelease(body, body.width / 2, 240)
            tryVerify(() => refresh.refreshing)
            compare(scripted.calls(data.fn), reads)   // nothing read before the server answers
            verify(handBack !== null)
            handBack()
            tryVerify(() => !refresh.refreshing)
            tryVerify(() => scripted.calls(data.fn) === reads + 1)
        }
    }
}
