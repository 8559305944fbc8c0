// The static QML modules linked into the app: registered with Qt's plugin list when this library
// loads, so `import Velto.DesignSystem`, `import Velto.CoreBridge` and the frame's modules resolve
// from the app's own resources.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velto_CoreBridgePlugin)
Q_IMPORT_QML_PLUGIN(Velto_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velto_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velto_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Velto_WatchPlugin)
Q_IMPORT_QML_PLUGIN(Velto_AppScopePlugin)
