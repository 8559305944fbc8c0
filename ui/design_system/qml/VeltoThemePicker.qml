import QtQuick
import Velto.DesignSystem

// The theme choice as three buttons: light, dark, system, with the given (translated) labels.
VeltoSegmented {
    id: root
    property string choice: "light"
    property string lightLabel
    property string darkLabel
    property string systemLabel
    signal chosen(string choice)
    style: "buttons"
    value: choice
    items: [
        { value: "light", label: lightLabel, key: "theme-light" },
        { value: "dark", label: darkLabel, key: "theme-dark" },
        { value: "system", label: systemLabel, key: "theme-system" }
    ]
    onPicked: (v) => root.chosen(v)
}
