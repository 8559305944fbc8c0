#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

#include "frame/window_shot.h"

namespace velto::ui::frame {
namespace {

// A window showing the brand symbol at 360 px, read on the GUI thread or on the image reader's
// thread, shot at once (the events that would bring the image in are not let run first).
QImage shot_right_away(bool asynchronous) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(QByteArray("import QtQuick\nRectangle { width: 400; height: 400; color: \"white\"\n"
                               "  Image { x: 20; y: 20; width: 360; height: 360; sourceSize: Qt.size(360, 360)\n"
                               "    source: \"qrc:/velto/brand/symbol_primary.png\"; cache: false; asynchronous: ") +
                        (asynchronous ? "true" : "false") + " } }\n",
                    QUrl(QStringLiteral("qrc:/window_shot_test.qml")));
  std::unique_ptr<QObject> made(component.create());
  auto* item = qobject_cast<QQuickItem*>(made.get());
  if (item == nullptr) {
    ADD_FAILURE() << component.errorString().toStdString();
    return {};
  }
  QQuickWindow window;
  window.resize(400, 400);
  item->setParentItem(window.contentItem());
  window.show();
  QImage shot = window_shot(window);
  item->setParentItem(nullptr);
  return shot;
}

// An image still being read when the shot is asked for is waited for: the shot is the one a
// synchronously read image gives, whenever the reader's thread finishes.
TEST(WindowShot, WaitsForAnImageReadInTheBackground) {
  const QImage plain = shot_right_away(false);
  ASSERT_FALSE(plain.isNull());
  QImage blank(plain.size(), plain.format());
  blank.fill(Qt::white);
  ASSERT_NE(plain, blank);  // the symbol is drawn
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(shot_right_away(true), plain);
  }
}

}  // namespace
}  // namespace velto::ui::frame
