// The drive's steps in this process, on a small window of its own: a NAME ending in "*" finds the
// first shown item whose objectName starts with the rest, for wait, text, tap and gone; a NAME
// without it is matched whole, never as a prefix. A hold is a long press; a wheel scrolls; none of
// them lands on an item out of view.
#include "drive.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace velto::runner {
namespace {

// Rows named by an id, as the orders list names its rows: the first in the tree is hidden, so the
// first shown one is "orders-row-a1"; a tap on a row writes its name into "picked-label".
constexpr const char* kWindow = R"(
import QtQuick
Window {
    width: 300; height: 300; visible: true
    property string picked: ""
    Column {
        Repeater {
            model: ["orders-row-z0", "orders-row-a1", "orders-row-b2"]
            Rectangle {
                objectName: modelData
                visible: index !== 0
                width: 300; height: 60
                MouseArea { anchors.fill: parent; onClicked: picked = parent.objectName }
            }
        }
        Text { objectName: "picked-label"; text: "tapped " + picked }
        Rectangle {
            objectName: "hold-me"
            width: 300; height: 60
            TapHandler { onTapped: picked = "hold-me tapped"; onLongPressed: picked = "hold-me held" }
        }
        Flickable {
            objectName: "wheel-me"
            width: 300; height: 40
            contentHeight: 400
            clip: true
            onContentYChanged: if (contentY > 0) picked = "wheel-me scrolled"
            Rectangle {
                objectName: "scrolled-out"
                y: 200; width: 300; height: 40
                MouseArea { anchors.fill: parent; onClicked: picked = parent.objectName }
            }
            Rectangle {
                objectName: "twin"
                y: 200; width: 300; height: 40
                MouseArea { anchors.fill: parent; onClicked: picked = "the twin scrolled out" }
            }
        }
    }
    Rectangle {
        objectName: "twin"
        y: 250; width: 300; height: 40
        MouseArea { anchors.fill: parent; onClicked: picked = "the twin in view" }
    }
    Rectangle {
        objectName: "below-window"
        y: 320; width: 300; height: 60
        MouseArea { anchors.fill: parent; onClicked: picked = parent.objectName }
    }
}
)";

// `script` worked on a fresh window: the run's exit code (0 once the window closed after the last
// step, 3 for a step that failed) and the row the window saw tapped.
struct Driven {
  int code = -1;
  QString picked;
};

Driven run(const QByteArray& script) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("steps.txt"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(script);
  out.close();
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(kWindow, QUrl());
  std::unique_ptr<QObject> made(component.create());
  auto* window = qobject_cast<QQuickWindow*>(made.get());
  if (window == nullptr) {
    ADD_FAILURE() << component.errorString().toStdString();
    return {};
  }
  // The application's own loop, as the program runs it: a failed step ends it with
  // QCoreApplication::exit(3), and that exit stays on for every later local event loop of the
  // thread until the application's loop runs again, so a local loop here would leave the next
  // test of the process a loop that ends at once.
  QObject guard;
  QObject::connect(window, &QWindow::visibleChanged, &guard, [](bool visible) {
    if (!visible) QCoreApplication::exit(0);
  });
  QTimer::singleShot(60000, &guard, [] { QCoreApplication::exit(-1); });
  drive(*window, file);
  Driven d;
  d.code = QCoreApplication::exec();
  d.picked = window->property("picked").toString();
  return d;
}

TEST(DriveTest, ANameEndingInAStarFindsTheFirstShownItemItStartsAndAWholeNameIsNoPrefix) {
  const Driven prefixed = run(
      "wait orders-row-*\n"
      "gone orders-row\n"  // no item is named that whole: gone at once
      "tap orders-row-*\n"
      "text picked-* tapped orders-row-a1\n"
      "gone nothing-*\n");
  EXPECT_EQ(prefixed.code, 0);
  EXPECT_EQ(prefixed.picked.toStdString(), "orders-row-a1") << "the first shown row, not the hidden one before it";

  const Driven whole = run("tap orders-row-b2\n");
  EXPECT_EQ(whole.code, 0);
  EXPECT_EQ(whole.picked.toStdString(), "orders-row-b2");
}

// A hold is a long press: the item's long-press handler runs, not its tap; a tap stays a tap.
TEST(DriveTest, AHoldIsALongPressAndATapIsNot) {
  const struct {
    const char* script;
    const char* picked;
  } cases[] = {{"hold hold-me\n", "hold-me held"}, {"tap hold-me\n", "hold-me tapped"}, {"hold hold-*\n", "hold-me held"}};
  for (const auto& c : cases) {
    const Driven d = run(c.script);
    EXPECT_EQ(d.code, 0) << c.script;
    EXPECT_EQ(d.picked.toStdString(), c.picked) << c.script;
  }
}

// A wheel over a list scrolls it down; a wheel without its distance is a failed step.
TEST(DriveTest, AWheelScrollsWhatItTurnsOver) {
  const Driven scrolled = run("wheel wheel-me 120\ntext picked-* wheel-me scrolled\n");
  EXPECT_EQ(scrolled.code, 0);
  EXPECT_EQ(scrolled.picked.toStdString(), "wheel-me scrolled");
  const Driven missing = run("wait wheel-me\nwheel wheel-me\n");
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.picked.toStdString(), "");
}

// Of two shown items of one name, a tap lands on the one in view (a page's chip scrolled out
// under a menu that has one of the same name), though the other comes first.
TEST(DriveTest, ATapTakesTheItemOfItsNameThatIsInView) {
  const Driven d = run("tap twin\n");
  EXPECT_EQ(d.code, 0);
  EXPECT_EQ(d.picked.toStdString(), "the twin in view");
}

// A tap, a hold or a wheel aimed at an item out of view (below the window's edge, or scrolled out
// of its list) fails: no press is sent, and the run ends as a failed step.
struct OutOfView {
  const char* name;
  const char* script;
};
void PrintTo(const OutOfView& c, std::ostream* os) { *os << c.name; }

class DriveOutOfView : public ::testing::TestWithParam<OutOfView> {};

TEST_P(DriveOutOfView, FailsAndPressesNothing) {
  const Driven d = run(GetParam().script);
  EXPECT_EQ(d.code, 3);
  EXPECT_EQ(d.picked.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Steps, DriveOutOfView,
                         ::testing::Values(OutOfView{"TapBelowTheWindow", "tap below-window\n"},
                                           OutOfView{"HoldBelowTheWindow", "hold below-*\n"},
                                           OutOfView{"TapScrolledOutOfItsList", "tap scrolled-out\n"},
                                           OutOfView{"WheelBelowTheWindow", "wheel below-window 120\n"}),
                         [](const ::testing::TestParamInfo<OutOfView>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto::runner
