import QtQuick
import Velto.DesignSystem

Column {
    id: root
    spacing: 20
    readonly property bool wide: width >= 900
    property int taps: 0
    property int qty: 2

    VeltoSectionHeader { width: parent.width; title: "Buttons"; glyph: "grid" }
    Flow {
        width: parent.width
        spacing: 12
        VeltoButton { label: "Charge"; glyph: "banknote"; onClicked: root.taps++ }
        VeltoButton { label: "Hold"; variant: "secondary"; glyph: "pause" }
        VeltoButton { label: "Outline"; variant: "outline" }
        VeltoButton { label: "Ghost"; variant: "ghost"; glyph: "plus" }
        VeltoButton { label: "Void"; variant: "danger"; glyph: "trash" }
        VeltoButton { label: "Print"; variant: "ink"; glyph: "printer" }
        VeltoButton { label: "Sending"; busy: true }
        VeltoButton { label: "Disabled"; enabled: false }
        VeltoButton { label: "Compact"; size: "compact"; icon: "checkmark.circle" }
        VeltoButton { label: "Dense"; size: "dense"; variant: "secondary" }
        VeltoButton { label: ""; glyph: "search"; size: "compact"; variant: "secondary"; hint: "Search" }
    }
    Flow {
        width: parent.width
        spacing: 12
        VeltoChip { label: "All"; selected: true }
        VeltoChip { label: "Coffee"; glyph: "flame"; count: 12 }
        VeltoChip { label: "15"; large: true; selected: true }
        VeltoChip { label: "20"; large: true }
        VeltoChip { label: "Off"; enabled: false }
        VeltoTag { label: "Paid"; tone: "success"; glyph: "checkCircle" }
        VeltoTag { label: "Queued"; tone: "warning" }
        VeltoTag { label: "Void"; tone: "danger"; glyph: "xCircle" }
        VeltoStepper { value: root.qty; min: 1; max: 99; onRequested: (v) => root.qty = v }
        VeltoStepper { value: 0; min: 0; dense: true }
        VeltoGlyphTile { glyph: "printer"; label: "Print"; semanticLabel: "Print" }
        VeltoGlyphTile { glyph: "scan"; size: "compact"; semanticLabel: "Scan" }
        VeltoGlyphTile { glyph: "lock"; dense: true; enabled: false; semanticLabel: "Lock" }
    }
    VeltoSegmented {
        // Anchored to the start side, so it mirrors with the layout.
        anchors.left: parent.left
        width: Math.min(parent.width, 520)
        value: "card"
        items: [
            { value: "cash", label: "Cash", glyph: "banknote" },
            { value: "card", label: "Card", glyph: "card", badge: 2 },
            { value: "split", label: "Split", glyph: "split" }
        ]
    }
    VeltoSegmented {
        anchors.left: parent.left
        width: Math.min(parent.width, 520)
        style: "track"
        value: "dine"
        items: [
            { value: "dine", label: "Dine in", glyph: "table" },
            { value: "take", label: "Takeaway", glyph: "bag" },
            { value: "del", label: "Delivery", glyph: "bike" }
        ]
    }

    VeltoSectionHeader { width: parent.width; title: "Fields"; icon: "pencil" }
    Flow {
        width: parent.width
        spacing: 12
        VeltoField { width: root.wide ? 300 : parent.width; hint: "Guest name"; kind: "name"; glyph: "user" }
        VeltoField { width: root.wide ? 200 : parent.width; hint: "PIN"; kind: "pin"; maxLength: 6; glyph: "lock"; text: "1234" }
        VeltoField { width: root.wide ? 240 : parent.width; hint: "Member code"; kind: "code"; text: "AB-12X" }
        VeltoAmountField { width: root.wide ? 320 : parent.width; currency: "EGP"; value: 1250 }
        VeltoField { width: root.wide ? 300 : parent.width; hint: "Disabled"; enabled: false; icon: "magnifyingglass" }
    }

    VeltoSectionHeader { width: parent.width; title: "Status"; glyph: "bell" }
    Flow {
        width: parent.width
        spacing: 10
        VeltoStatusPill { status: ({ label: "Open", tone: "accent" }) }
        VeltoStatusPill { status: ({ label: "Settled", tone: "success" }) }
        VeltoStatusPill { status: ({ label: "Closing", tone: "warning" }) }
        VeltoStatusPill { status: ({ label: "Failed", tone: "danger" }) }
        VeltoStatusPill { status: ({ label: "Draft", tone: "neutral" }) }
        StatusChip { label: "Info"; tone: "info" }
        StatusChip { label: "Online"; tone: "success"; glyph: "wifi" }
        StatusChip { label: "Offline"; tone: "danger"; glyph: "wifi.slash" }
        StatusChip { label: "Kitchen"; tone: "accent"; glyph: "fork.knife" }
    }
    NoticeBanner {
        width: parent.width
        text: "Printer not reachable. Receipts will print when it is back."
        tone: "warning"
        glyph: "exclamationmark.triangle"
        tappable: true
        trailing: Component { BannerActionPill { label: "Retry" } }
    }
    FreshnessBanner { width: parent.width; text: "Figures are from 5 minutes ago." }
    Flow {
        width: parent.width
        spacing: 12
        VeltoStatCard { width: root.wide ? 300 : parent.width; label: "Net sales"; minor: 12345678; currency: "EGP"; glyph: "wallet"; caption: "42 orders"; status: ({ label: "Open", tone: "accent" }) }
        VeltoStatCard { width: root.wide ? 220 : parent.width; label: "Average"; value: "293.94"; compact: true }
        VeltoStatCard { width: root.wide ? 220 : parent.width; label: "Refunds"; minor: -150000; currency: "EGP"; compact: true }
    }
}
