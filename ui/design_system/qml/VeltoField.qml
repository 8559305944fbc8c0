import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// A one-line text field whose keyboard, allowed characters, direction and obscuring follow its
// `kind`; numeric kinds fold Arabic-Indic digits and show the keyboard's done strip.
FocusScope {
    id: root
    property string kind: "text"
    property alias text: input.text
    property string hint
    property string glyph
    property string icon
    property int maxLength: 32767
    property Component trailing
    property Item nextFocus
    property bool submits: false
    readonly property bool focused: input.activeFocus && enabled
    readonly property alias input: input
    // The width that shows the hint whole beside the glyph (and no trailing control); `widthFor`
    // the same for any text in the field's place.
    readonly property real hintWidth: widthFor(hint)
    function widthFor(text) { return Math.ceil(Hints.advance(input.font, text)) + 32 + (glyph !== "" || icon !== "" ? 32 : 0) }
    signal edited(string text)
    signal submitted(string text)

    implicitHeight: 52
    implicitWidth: 320

    FieldBox {
        anchors.fill: parent
        focused: root.focused
        TapHandler { onTapped: if (root.enabled) input.forceActiveFocus() }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            // The glyph and the icon, each made the first time the field shows it.
            VeltoKeptPart {
                wanted: root.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: VeltoGlyphIcon {
                    glyph: root.glyph; size: 20; width: 20; height: 20
                    glyphColor: root.focused ? Theme.primary : Theme.textMuted
                }
            }
            VeltoKeptPart {
                wanted: root.glyph === "" && root.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: VeltoIcon { name: root.icon; size: 20; color: root.focused ? Theme.primary : Theme.textMuted }
            }
            T.TextField {
                id: input
                objectName: "field-input"
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                verticalAlignment: TextInput.AlignVCenter
                width: parent.width - (root.glyph !== "" || root.icon !== "" ? 32 : 0) - (trailingLoader.item ? trailingLoader.width + 12 : 0)
                focus: true
                enabled: root.enabled
                font: VeltoType.with(VeltoType.title, 0, 500)
                color: root.enabled ? Theme.text : Theme.textMuted
                selectionColor: Theme.primarySoft
                selectedTextColor: Theme.text
                echoMode: Controls.obscured(root.kind) ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                inputMethodHints: Controls.inputHints(root.kind)
                maximumLength: root.maxLength
                selectByMouse: root.kind !== "pin"
                persistentSelection: false
                LayoutMirroring.enabled: Controls.forcesLtr(root.kind) ? false : VeltoLocale.rtl
                horizontalAlignment: TextInput.AlignLeft
                cursorDelegate: Rectangle { width: 2; color: Theme.primary; visible: input.cursorVisible }
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text === "" && !input.preeditText
                    text: root.hint
                    textFormat: Text.PlainText
                    font: input.font
                    color: Theme.textMuted
                    elide: Text.ElideRight
                }
                onTextEdited: {
                    const r = Controls.filter(root.kind, text, cursorPosition)
                    if (r.changed) {
                        text = r.text
                        cursorPosition = r.caret
                    }
                    root.edited(text)
                }
                onAccepted: {
                    if (root.submits)
                        root.submitted(text)
                    else if (root.nextFocus)
                        root.nextFocus.forceActiveFocus()
                }
                onActiveFocusChanged: {
                    if (activeFocus) {
                        if (Controls.needsDoneBar(root.kind))
                            KeyboardDone.set(input)
                    } else {
                        KeyboardDone.release(input)
                    }
                }
                Component.onDestruction: KeyboardDone.release(input)
            }
            Loader {
                id: trailingLoader
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.trailing
            }
        }
    }
}
