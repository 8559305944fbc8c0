// The least a start of a window like velto's costs: a QGuiApplication, the bundled font files the kit
// loads (the same files, read from the assets folder), and one QQuickView of velto's size whose root
// is a Rectangle holding two Texts in those fonts (a Latin and an Arabic line), shown and drawn. The
// root is named "bare-texts" for the start-up benchmark's probe. It runs until its window is closed.
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char* kFontFiles[] = {
    "fonts/IBMPlexSansArabic-Regular.ttf", "fonts/IBMPlexSansArabic-Medium.ttf", "fonts/IBMPlexSansArabic-SemiBold.ttf",
    "fonts/IBMPlexSansArabic-Bold.ttf",    "fonts/IBMPlexMono-SemiBold.ttf",     "fonts/IBMPlexMono-Bold.ttf",
    "icons/lucide.ttf",
};

constexpr const char* kRoot = R"(import QtQuick
Rectangle {
    objectName: "bare-texts"
    color: "#f4f7f7"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text { text: "Set up this device"; font.family: "IBM Plex Sans Arabic"; font.pixelSize: 28; font.weight: Font.Bold }
        Text { text: "إعداد هذا الجهاز"; font.family: "IBM Plex Sans Arabic"; font.pixelSize: 15 }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  for (const char* file : kFontFiles) {
    const QString path = QStringLiteral(VELTO_ASSETS_DIR "/") + QString::fromLatin1(file);
    if (QFontDatabase::addApplicationFont(path) < 0) std::fprintf(stderr, "startup_bare_window: cannot load %s\n", qPrintable(path));
  }
  QQuickView view;
  // The view's component, as velto's host hands its own over (a child of the view).
  auto* component = new QQmlComponent(view.engine(), &view);
  component->setData(QByteArray(kRoot), QUrl(QStringLiteral("bare.qml")));
  auto* root = qobject_cast<QQuickItem*>(component->create());
  if (root == nullptr) {
    std::fprintf(stderr, "startup_bare_window: %s\n", qPrintable(component->errorString()));
    return 1;
  }
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setContent(QUrl(QStringLiteral("bare.qml")), component, root);
  view.setGeometry(10, 10, 1280, 720);
  view.show();
  return QGuiApplication::exec();
}
