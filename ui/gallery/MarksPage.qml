import QtQuick
import Velto.DesignSystem

Column {
    id: root
    spacing: 20
    readonly property bool wide: width >= 900

    VeltoSectionHeader { width: parent.width; title: "Painted marks"; glyph: "sparkle" }
    Flow {
        width: parent.width
        spacing: 24
        Repeater {
            model: ["online", "syncing", "offline"]
            Column {
                required property string modelData
                spacing: 6
                SyncGlyph { width: 56; height: 56; syncState: modelData }
                Text { text: modelData; textFormat: Text.PlainText; font: VeltoType.labelSm; color: Theme.textSecondary }
            }
        }
        SettleMark { width: 64; height: 64 }
        QueuedMark { width: 64; height: 64 }
        Rectangle {
            width: 72; height: 72; radius: 14
            color: Theme.chrome
            AnimatedBrandMark { anchors.centerIn: parent; width: 44; height: 44; color: Theme.onChrome }
        }
    }

    VeltoSectionHeader { width: parent.width; title: "Outbox pill, badges and people"; glyph: "wifi" }
    Rectangle {
        width: parent.width
        height: pills.height + 32
        radius: 16
        color: Theme.chrome
        Flow {
            id: pills
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16
            VeltoOutboxPill { outboxState: "synced"; label: "Online" }
            VeltoOutboxPill { outboxState: "queued"; label: "Queued"; count: 3 }
            VeltoOutboxPill { outboxState: "offline"; label: "Offline"; count: 12 }
            VeltoOutboxPill { outboxState: "stuck"; label: "Stuck"; count: 1 }
            VeltoBadge { count: 3 }
            VeltoBadge { count: 1234; pulse: true }
            VeltoAvatar { person: ({ name: "Sara Adel", initial: "S", online: true }); size: 40 }
            VeltoAvatar { person: ({ name: "Omar", initial: "O", online: false }); size: 40 }
        }
    }

    VeltoSectionHeader { width: parent.width; title: "Brand"; glyph: "mark" }
    Flow {
        width: parent.width
        spacing: 24
        VeltoSymbol { size: 56 }
        VeltoLockup { width: 220 }
        VeltoLockup { width: 220; arabic: true }
    }
    VeltoBrandPanel {
        anchors.left: parent.left   // the start side, mirrored with the layout
        width: Math.min(parent.width, 560)
        height: 420
        headline: "Sell, settle and close the till without waiting on the network"
        tagline: "Every terminal keeps working offline and catches up on its own."
    }

    VeltoSectionHeader { width: parent.width; title: "Appearance and preferences"; glyph: "settings" }
    Flow {
        width: parent.width
        spacing: 24
        VeltoPreferenceColumn {
            width: root.wide ? (parent.width - 24) / 2 : parent.width
            kind: "settings"
            error: "Synchronisation is paused until the clock is fixed."
            writeError: "The printer setting could not be saved."
            ownTillOpen: true
            appearance: Component {
                VeltoCard {
                    spacing: 12
                    VeltoSectionHeader { title: "Appearance" }
                    ThemeSegment {}
                    MotionSegment {}
                    VeltoLanguagePicker { code: VeltoLocale.code; onChosen: (c) => VeltoLocale.set(c) }
                }
            }
        }
        VeltoPreferenceColumn {
            width: root.wide ? (parent.width - 24) / 2 : parent.width
            kind: "me"
            ownTillOpen: false
        }
    }

    VeltoSectionHeader { width: parent.width; title: "Page header"; glyph: "list" }
    VeltoCard {
        width: parent.width
        VeltoHeader {
            title: "Till history"
            subtitle: "Last 30 days, newest first"
            hasBack: true
            actions: [
                VeltoHeaderAction { glyph: "refresh"; label: "Refresh" },
                VeltoHeaderAction { glyph: "printer"; label: "Print" }
            ]
        }
    }
}
