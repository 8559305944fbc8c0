import QtQuick
import Velto.DesignSystem

// The bills of the branch left open: how many, since when (the notice's own time, else the oldest
// bill's, else a dash) and, once any is old, how many are older than the branch's hours, in the
// warning tone. `stamp` words an RFC 3339 time as the core does. Shown while a bill is open.
NoticeBanner {
    id: banner
    property var notice: undefined
    property var stamp: null
    readonly property bool hasNotice: notice !== undefined && notice !== null
    readonly property int oldCount: hasNotice ? notice.oldBillsCount : 0
    visible: hasNotice && notice.openBillsCount > 0
    tone: oldCount >= 1 ? "warning" : "info"
    glyph: "doc.text"
    text: Texts.revision >= 0 && visible ? words() : ""

    function at() {
        if (notice.since !== undefined && notice.since !== null && notice.since !== "")
            return notice.since
        if (notice.oldestOpenedAt !== undefined && notice.oldestOpenedAt !== null && notice.oldestOpenedAt !== "")
            return notice.oldestOpenedAt
        return ""
    }
    function words() {
        const stamp = at()
        const since = stamp === "" ? "\u2014" : VeltoFormat.isolate(banner.stamp ? banner.stamp(stamp) : stamp)
        let line = Texts.plural("till.open_bills_notice", notice.openBillsCount).replace("{count}", VeltoFormat.ltr(String(notice.openBillsCount)))
            .replace("{since}", since)
        if (oldCount >= 1)
            line += " \u00B7 " + Texts.tr("till.old_bills").replace("{count}", VeltoFormat.ltr(String(oldCount)))
                .replace("{hours}", VeltoFormat.ltr(String(notice.oldBillHours)))
        return line
    }
}
