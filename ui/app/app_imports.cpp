// The static QML modules linked into the app: registered with Qt's plugin list when this library
// loads, so `import Velto.DesignSystem`, `import Velto.CoreBridge` and the frame's and the screen families' modules resolve
// from the app's own resources.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_CoreBridgePlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_CheckoutPlugin)
Q_IMPORT_QML_PLUGIN(Velto_HistoryPlugin)
Q_IMPORT_QML_PLUGIN(Velto_OrderPlugin)
Q_IMPORT_QML_PLUGIN(Velto_FloorPlugin)
Q_IMPORT_QML_PLUGIN(Velto_TillPlugin)
Q_IMPORT_QML_PLUGIN(Velto_QueuePlugin)
Q_IMPORT_QML_PLUGIN(Velto_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velto_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velto_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Velto_WatchPlugin)
Q_IMPORT_QML_PLUGIN(Velto_AppScopePlugin)
