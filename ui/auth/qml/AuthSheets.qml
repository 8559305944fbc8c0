pragma Singleton
import QtQuick
import Velto.DesignSystem
import Velto.Auth
import Velto.Frame

// Opening the sign-in area's two sheets. Each returns the kit's OverlayAnswer. The sheet made
// last reads the sign-in state and the shared state handed to its opener (one ready scope lives
// at a time). The sheets' components load when first opened (the sheets read this object).
QtObject {
    id: sheets
    property AuthNotifier auth: null
    // Typed, not required: a singleton is made by the engine, and its opener hands the state in.
    property SharedState shared: null
    property Component reauthC: null
    property Component reconfigureC: null

    // Resets the entry of `auth` (empty PIN, no error, not busy) and opens the re-authentication
    // sheet; it answers AuthEnums.Resumed, AuthEnums.SwitchTeller, or none when it was closed.
    function showReauthSheet(from, auth) {
        sheets.auth = auth
        auth.resetEntry()
        if (!reauthC)
            reauthC = Qt.createComponent("ReauthSheet.qml")
        return Overlays.showVeltoSheet(from, reauthC, { size: "hug", maxWidth: 440 })
    }
    // Opens the reconfiguration panel; it answers none.
    function showReconfigureSheet(from, shared) {
        sheets.shared = shared
        if (!reconfigureC)
            reconfigureC = Qt.createComponent("ReconfigurePanel.qml")
        return Overlays.showVeltoSheet(from, reconfigureC, {})
    }
}
