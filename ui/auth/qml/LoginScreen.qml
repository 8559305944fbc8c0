import QtQuick
import Velto.DesignSystem
import Velto.Auth
import Velto.Frame

// The screen of the device set-up and login routes: the teller's PIN form on a terminal bound to a
// branch and not being reconfigured, else the device set-up form. A change of the route or a reset
// of set-up (configVersion) re-reads the device configuration.
AuthSplitScaffold {
    id: screen
    objectName: "login-screen"
    required property AuthNotifier auth
    required property SharedState shared
    property int route: 0
    readonly property var config: {
        screen.route
        screen.auth.configVersion
        // Read again once the scope's shared state (its core) is handed.
        screen.auth.shared
        return screen.auth.readDeviceConfig()
    }
    readonly property bool bound: config.branchId !== undefined && String(config.branchId) !== ""
    readonly property bool tellerForm: bound && !config.reconfiguring
    // A terminal someone has signed in on before is welcomed back; a new one, not yet.
    readonly property bool signedInBefore: {
        screen.route
        screen.auth.configVersion
        screen.auth.shared
        return screen.auth.readSignedInBefore()
    }
    returning: bound && signedInBefore
    brandShare: 0.55
    formWidth: 400
    form: tellerForm ? tellerC : setupC

    Component {
        id: tellerC
        TellerForm { auth: screen.auth; config: screen.config; shared: screen.shared; returning: screen.returning }
    }
    Component {
        id: setupC
        DeviceSetupForm { auth: screen.auth; config: screen.config }
    }
}
