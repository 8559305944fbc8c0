import QtQuick
import Velto.DesignSystem

// English or Arabic, each named in itself. Arabic is selected for any code starting with "ar".
VeltoSegmented {
    id: root
    property string code: "en"
    signal chosen(string code)
    style: "buttons"
    value: code.startsWith("ar") ? "ar" : "en"
    items: [
        { value: "en", label: "English", key: "language-en" },
        { value: "ar", label: "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", key: "language-ar" }
    ]
    onPicked: (v) => root.chosen(v)
}
