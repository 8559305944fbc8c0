import QtQuick
import Velto.DesignSystem

// The sign-in screens' page: at 760 wide and more the brand panel beside the form column (the
// panel's share of 100 parts), narrower the form column alone with the brand symbol above the
// form. The form column centres the form, held to `formWidth`, in a vertical scroll.
VeltoPageScaffold {
    id: root
    objectName: "auth-split"
    property Component form          // built with the property `showLogo`
    property real brandShare: 0.55
    property real formWidth: 400
    // Whether the terminal has been set up before (the brand panel welcomes it back).
    property bool returning: true
    readonly property bool split: width >= 760
    readonly property int brandParts: Math.round(brandShare * 100)
    safeTop: true

    Row {
        anchors.fill: parent
        BrandPanel {
            returning: root.returning
            visible: root.split
            width: root.split ? parent.width * root.brandParts / 100 : 0
            height: parent.height
        }
        Flickable {
            id: column
            objectName: "auth-form-column"
            width: parent.width - (root.split ? parent.width * root.brandParts / 100 : 0)
            height: parent.height
            contentWidth: width
            contentHeight: Math.max(height, holder.height + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Item {
                width: column.width
                height: column.contentHeight
                Loader {
                    id: holder
                    objectName: "auth-form"
                    anchors.centerIn: parent
                    width: Math.min(root.formWidth, column.width - 48)
                    height: item ? item.implicitHeight : 0
                    sourceComponent: root.form
                    onLoaded: item.showLogo = Qt.binding(() => !root.split)
                }
            }
        }
    }
}
