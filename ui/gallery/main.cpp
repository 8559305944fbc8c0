#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "design_system/typography.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  velto::ui::load_bundled_fonts();
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velto/Gallery/Gallery.qml")));
  return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
