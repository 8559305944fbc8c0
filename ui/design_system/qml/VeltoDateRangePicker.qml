import QtQuick
import Velto.DesignSystem

// The report period button: shows the current window; a press opens a sheet (a hugging bottom sheet,
// or a panel page) with the screen's preset chips, a from/to summary, a month bar and a month grid.
// A chip closes it with that preset; "apply" closes it with the chosen days. `changed` comes only
// after the sheet closed with a choice. The screen gives every text, today and the first weekday:
//   chrome: {today, firstWeekday, weekdayNames, monthNames, shortMonthNames}
//   presets: [{id, label}]; window: {preset, from, to}
//   labels: {title, fromCaption, toCaption, apply, custom, pickStart, pickEnd, rangePicked,
//            previousMonth, nextMonth}
Item {
    id: picker
    property var chrome: ({ today: "2000-01-01", firstWeekday: 1, weekdayNames: [], monthNames: [], shortMonthNames: [] })
    property var presets: []
    property var window: ({ preset: "custom", from: "", to: "" })
    property var labels: ({})
    signal changed(var window)
    readonly property string triggerLabel: VeltoDates.triggerLabel(window, presets, labels.custom || "", chrome.shortMonthNames || [])
    property var openAnswer: null
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    function open() {
        const answer = Overlays.showVeltoSheet(picker, sheet, { size: "hug" })
        openAnswer = answer
        answer.answered.connect(result => {
            if (result !== undefined && result !== null)
                picker.changed(result)
        })
        return answer
    }

    // At the start of the picker's row.
    VeltoButton {
        id: button
        x: VeltoLocale.rtl ? picker.width - width : 0
        objectName: "date-range-button"
        variant: "secondary"
        size: "compact"
        glyph: "calendar"
        label: picker.triggerLabel
        onClicked: picker.open()
    }

    Component {
        id: sheet
        Column {
            id: content
            objectName: "date-range-sheet"
            readonly property var labels: picker.labels
            padding: 20
            spacing: 0
            VeltoDateRange {
                id: range
                chrome: picker.chrome
                Component.onCompleted: open(picker.window.from || "", picker.window.to || "")
            }
            readonly property real inner: width - 40

            Text {
                width: content.inner
                text: content.labels.title || ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.h2
                color: Theme.text
            }
            Item { width: 1; height: 16 }
            Flow {
                width: content.inner
                spacing: 8
                Repeater {
                    model: picker.presets.filter(p => p.id !== "custom")
                    VeltoChip {
                        required property var modelData
                        objectName: "preset-" + modelData.id
                        label: modelData.label
                        selected: modelData.id === picker.window.preset
                        onTapped: Overlays.close(this, { preset: modelData.id, from: "", to: "" })
                    }
                }
            }
            Item { width: 1; height: 16 }
            VeltoHairline { width: content.inner }
            Item { width: 1; height: 16 }
            Rectangle {
                objectName: "date-summary"
                width: content.inner
                height: summaryRow.height + 24
                radius: 12
                color: Theme.surfaceMuted
                Row {
                    id: summaryRow
                    y: 12
                    width: parent.width
                    SummaryHalf { width: (summaryRow.width - 1) / 2; caption: content.labels.fromCaption || ""; day: range.startLabel; key: "from" }
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 1; height: 28; color: Theme.hairline }
                    SummaryHalf { width: (summaryRow.width - 1) / 2; caption: content.labels.toCaption || ""; day: range.endLabel; key: "to" }
                }
            }
            Item { width: 1; height: 16 }
            // The month bar.
            Item {
                width: content.inner
                height: 44
                MonthArrow {
                    objectName: "month-previous"
                    anchors.left: parent.left           // anchored, so it mirrors with its partner
                    glyph: "chevronBack"
                    label: content.labels.previousMonth || ""
                    enabled: true
                    onTapped: range.step(-1)
                }
                Text {
                    objectName: "month-title"
                    anchors.centerIn: parent
                    text: range.monthTitle
                    textFormat: Text.PlainText
                    font: VeltoType.title
                    color: Theme.text
                }
                MonthArrow {
                    objectName: "month-next"
                    anchors.right: parent.right
                    glyph: "chevronForward"
                    label: content.labels.nextMonth || ""
                    enabled: range.canStepForward
                    onTapped: range.step(1)
                }
            }
            Item { width: 1; height: 12 }
            // The month grid: weekday names, then rows of seven days.
            Row {
                width: content.inner
                Repeater {
                    model: picker.chrome.weekdayNames || []
                    Text {
                        required property var modelData
                        width: content.inner / 7
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        textFormat: Text.PlainText
                        font: VeltoType.labelSm
                        color: Theme.textMuted
                    }
                }
            }
            Item { width: 1; height: 4 }
            Grid {
                objectName: "month-grid"
                columns: 7
                width: content.inner
                Repeater {
                    // By count, so the cells stay and only their days change as the range grows.
                    model: range.cells.length
                    DayCell {
                        required property int index
                        width: content.inner / 7
                        cell: range.cells[index] || ({ day: "" })
                        onChosen: (day) => { Haptics.selection(); range.tap(day) }
                        onHovered: (day) => range.preview(day)
                    }
                }
            }
            Item { width: 1; height: 16 }
            Row {
                width: content.inner
                spacing: 12
                Text {
                    objectName: "range-hint"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 12 - applyButton.width
                    text: content.labels[range.hint] || ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                }
                VeltoButton {
                    id: applyButton
                    objectName: "range-apply"
                    variant: "primary"
                    size: "compact"
                    label: content.labels.apply || ""
                    enabled: range.start !== ""
                    onClicked: Overlays.close(this, range.applied())
                }
            }
        }
    }

    component SummaryHalf: Item {
        id: half
        property string caption
        property string day
        property string key
        height: halfColumn.height
        Column {
            id: halfColumn
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: half.caption
                textFormat: Text.PlainText
                font: VeltoType.with(VeltoType.label, 0, 0, 0.8)
                color: Theme.textMuted
            }
            Text {
                objectName: "summary-" + half.key
                anchors.horizontalCenter: parent.horizontalCenter
                text: half.day !== "" ? half.day : "\u2014"
                textFormat: Text.PlainText
                font: VeltoType.numMd
                color: Theme.text
            }
        }
    }

    component MonthArrow: Item {
        id: arrow
        property string glyph
        property string label
        signal tapped()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) tapped()
        TactileScale {
            anchors.fill: parent
            pressedScale: 0.97
            haptic: true
            tappable: true
            enabled: arrow.enabled
            onTapped: arrow.tapped()
            Item {
                width: 44; height: 44
                VeltoGlyphIcon {
                    anchors.centerIn: parent
                    glyph: arrow.glyph; size: 16; width: 16; height: 16
                    glyphColor: arrow.enabled ? Theme.text : Theme.textMuted
                }
            }
        }
    }

    component DayCell: Item {
        id: dayCell
        property var cell: ({ day: "" })
        readonly property bool blank: cell.day === ""
        signal chosen(string day)
        signal hovered(string day)
        objectName: blank ? "" : "day-" + cell.day
        height: 44
        enabled: !blank && !cell.future
        Accessible.role: Accessible.Button
        Accessible.name: cell.day
        Accessible.checkable: true
        Accessible.checked: !blank && (cell.endpoint || cell.inside)
        Accessible.onPressAction: if (enabled) dayCell.chosen(cell.day)

        // The band: a pill from the low day to the high day in the reading direction.
        Item {
            visible: !dayCell.blank && dayCell.cell.banded
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 40
            readonly property bool roundLeft: !!(VeltoLocale.rtl ? dayCell.cell.roundEnd : dayCell.cell.roundStart)
            readonly property bool roundRight: !!(VeltoLocale.rtl ? dayCell.cell.roundStart : dayCell.cell.roundEnd)
            Rectangle {
                anchors.fill: parent
                radius: parent.roundLeft || parent.roundRight ? 20 : 0
                color: Theme.primarySoft
            }
            Rectangle { visible: !parent.roundLeft; width: parent.width / 2; height: parent.height; color: Theme.primarySoft }
            Rectangle { visible: !parent.roundRight; x: parent.width / 2; width: parent.width / 2; height: parent.height; color: Theme.primarySoft }
        }
        Rectangle {
            visible: !dayCell.blank
            anchors.centerIn: parent
            width: 40; height: 40; radius: 20
            color: dayCell.cell.endpoint ? Theme.primary : "transparent"
            border.width: dayCell.cell.today && !dayCell.cell.endpoint ? 1 : 0
            border.color: Theme.primary
            Text {
                anchors.centerIn: parent
                text: dayCell.blank ? "" : String(dayCell.cell.number)
                textFormat: Text.PlainText
                font: VeltoType.numMd
                color: dayCell.cell.future ? Theme.textMuted : dayCell.cell.endpoint ? Theme.onPrimary : Theme.text
            }
        }
        TapHandler {
            onTapped: dayCell.chosen(dayCell.cell.day)
            onPressedChanged: dayCell.hovered(pressed ? dayCell.cell.day : "")
            onCanceled: dayCell.hovered("")
        }
        HoverHandler {
            onHoveredChanged: dayCell.hovered(hovered ? dayCell.cell.day : "")
        }
    }
}
