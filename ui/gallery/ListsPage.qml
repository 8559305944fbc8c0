import QtQuick
import Velto.DesignSystem

Column {
    id: root
    spacing: 20
    readonly property bool wide: width >= 900
    property int total: 48250

    VeltoSectionHeader { width: parent.width; title: "Rows and cards"; glyph: "list" }
    Flow {
        width: parent.width
        spacing: 16
        VeltoCard {
            width: root.wide ? (parent.width - 16) / 2 : parent.width
            flush: true
            VeltoRow { title: "Printer"; detail: "Kitchen, 192.0.2.10"; glyph: "printer"; tappable: true }
            VeltoRow { title: "Language"; glyph: "globe"; value: Component { Text { text: "English"; textFormat: Text.PlainText; font: VeltoType.body; color: Theme.textSecondary } }
                tappable: true }
            VeltoRow { title: "A very long item name that does not fit on one line of this card at all"; detail: "Cut names show in full on a long press"; glyph: "tag"; dense: true }
        }
        VeltoCard {
            id: breakdown
            width: root.wide ? (parent.width - 16) / 2 : parent.width
            spacing: 0
            // One figure width for the breakdown, so its figures line up on the decimal point in Arabic too.
            readonly property real figureWidth: 140
            VeltoSummaryLine { label: "Subtotal"; amount: 45000; currency: "EGP"; figureWidth: breakdown.figureWidth }
            VeltoSummaryLine { label: "Discount"; amount: -2500; currency: "EGP"; tone: "success"; figureWidth: breakdown.figureWidth }
            VeltoSummaryLine { label: "Service 12%"; amount: 5100; currency: "EGP"; signed_: true; figureWidth: breakdown.figureWidth }
            VeltoSummaryLine { label: "Old price"; amount: 52000; currency: "EGP"; struck: true; tone: "danger"; figureWidth: breakdown.figureWidth }
            VeltoSummaryLine { label: "Covers"; value: "4" ; muted: true; figureWidth: breakdown.figureWidth }
            VeltoSummaryLine { label: "Total"; amount: root.total; currency: "EGP"; total: true; figureWidth: breakdown.figureWidth }
        }
    }
    // Items narrower than the page stand at its start side: anchored, so they mirror with the layout.
    VeltoMoneyBar { anchors.left: parent.left; width: Math.min(parent.width, 520); label: "Charge"; minor: root.total; currency: "EGP"; onTapped: root.total += 1500 }
    VeltoMoneyBar { anchors.left: parent.left; width: Math.min(parent.width, 520); label: "Charge"; minor: 123456789; currency: "EGP"; size: "bar" }
    VeltoMoneyBar { anchors.left: parent.left; width: Math.min(parent.width, 520); label: "Charge"; minor: 0; currency: "EGP"; enabled: false; notice: "Open a till to charge" }

    VeltoSectionHeader { width: parent.width; title: "List rows"; glyph: "receipt" }
    VeltoCard {
        id: rows
        width: parent.width
        flush: true
        // The bill rows share one figure width, so their amounts line up on the decimal point in Arabic too.
        readonly property real figureWidth: 120
        VeltoListRow { variant: "nav"; title: "Till history"; subtitle: "Last 30 days"; glyph: "clock"; value: "12"; tappable: true }
        VeltoListRow { variant: "ledger"; title: "Cash in"; subtitle: "Float"; amount: 50000; currency: "EGP" }
        VeltoListRow { variant: "ledger"; title: "Cash out"; subtitle: "Supplier"; amount: -12000; currency: "EGP" }
        VeltoListRow { variant: "bill"; title: "Table 4"; subtitle: "Sara \u00B7 3 guests"; amount: 84500; currency: "EGP"; status: ({ label: "Open", tone: "accent" }); tappable: true; selected: true; figureWidth: rows.figureWidth }
        VeltoListRow { variant: "bill"; title: "Takeaway #118"; subtitle: "<img src=x>"; amount: 12000; tone: "warning"; status: ({ label: "Queued", tone: "warning" }); tappable: true; figureWidth: rows.figureWidth }
        VeltoListRow { variant: "pick"; title: "Card"; glyph: "card"; selected: true; tappable: true }
        VeltoListRow { variant: "pick"; title: "Cash"; glyph: "banknote"; tappable: true }
    }

    VeltoSectionHeader { width: parent.width; title: "Money"; glyph: "banknote" }
    Flow {
        width: parent.width
        spacing: 24
        MoneyText { minor: -500; currency: "EGP"; font: VeltoType.moneyLg; color: Theme.danger }
        MoneyText { minor: 123456; currency: "EGP"; font: VeltoType.moneyLg; color: Theme.text }
        MoneyText { minor: 1200; signed_: true; font: VeltoType.moneyLg; color: Theme.success }
        MoneyText { minor: 98765; currency: "SAR"; quietCurrency: true; font: VeltoType.moneyLg; color: Theme.text }
        Text { text: VeltoFormat.elapsed(3660, VeltoLocale.code) + "  \u00B7  " + VeltoFormat.ratePercent(0.125) + "%"; textFormat: Text.PlainText; font: VeltoType.numLg; color: Theme.textSecondary }
    }

    VeltoSectionHeader { width: parent.width; title: "Loading, empty and error"; glyph: "inbox" }
    Flow {
        width: parent.width
        spacing: 16
        VeltoCard {
            width: root.wide ? (parent.width - 32) / 3 : parent.width
            height: 300
            padding: 0
            SkeletonList { count: 3; height: 260 }
        }
        VeltoCard {
            width: root.wide ? (parent.width - 32) / 3 : parent.width
            height: 300
            padding: 0
            EmptyState { height: 298; glyph: "cart"; title: "The cart is empty"; message: "Tap an item to add it."; actionLabel: "Browse menu" }
        }
        VeltoCard {
            width: root.wide ? (parent.width - 32) / 3 : parent.width
            height: 300
            padding: 0
            ErrorState { height: 298; message: "The menu could not be loaded."; retryLabel: "Try again" }
        }
    }
    Row {
        anchors.left: parent.left
        spacing: 24
        VeltoSpinner { size: 28 }
        VeltoSpinner { size: 20 }
        VeltoSpinner { size: 16 }
        Nudge { trigger: 0; Rectangle { width: 28; height: 28; radius: 14; color: Theme.primary } }
        BellShake { trigger: 0; VeltoGlyphIcon { glyph: "bell"; size: 26; width: 26; height: 26 } }
        SweepCheck {
            width: 220; height: 44
            Rectangle { width: 220; height: 44; radius: 10; color: Theme.surface; border.color: Theme.hairline
                Text { anchors.centerIn: parent; text: "2 \u00D7 Latte"; textFormat: Text.PlainText; font: VeltoType.body; color: Theme.text } }
        }
    }
}
