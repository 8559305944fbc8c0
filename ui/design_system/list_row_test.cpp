// The kit's list row as lists hold it: rows of every shape, with and without a subtitle or a
// value, scrolled through so that rows are reused for others.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "viewport_watchers.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

namespace velto::ui {
namespace {

constexpr const char* kRows = R"(
import QtQuick
import Velto.DesignSystem
Window {
    width: 480; height: 300; visible: true
    property alias list: list
    ListView {
        id: list
        anchors.fill: parent
        reuseItems: true
        model: {
            const shapes = [
                { variant: "nav", title: "Printers" },
                { variant: "nav", title: "Language", subtitle: "Shown on every screen", value: "English", glyph: "user" },
                { variant: "bill", title: "T4", subtitle: "40m · Round 2", amount: 34371, status: { label: "Ready", tone: "success" } },
                { variant: "bill", title: "Hana", value: "3 items" },
                { variant: "ledger", title: "Paid out", amount: -2500 },
                { variant: "pick", title: "Cash", selected: true }
            ]
            const rows = []
            for (let i = 0; i < 36; ++i)
                rows.push(shapes[(i * 5) % shapes.length])
            return rows
        }
        delegate: VeltoListRow {
            required property var modelData
            width: ListView.view.width
            variant: modelData.variant
            title: modelData.title
            subtitle: modelData.subtitle ?? ""
            value: modelData.value ?? ""
            glyph: modelData.glyph ?? ""
            amount: modelData.amount
            currency: "EGP"
            status: modelData.status
            selected: modelData.selected ?? false
            tappable: true
        }
    }
}
)";

// The window drawn once, its list laid out and filled for where it stands: a frame made at once,
// not waited for, so a loaded machine sees the same rows.
void draw(QObject* root) {
  QCoreApplication::processEvents();
  auto* window = qobject_cast<QQuickWindow*>(root);
  ASSERT_NE(window, nullptr);
  window->grabWindow();
}

// A text that never had anything to say keeps Qt Quick watching it for the viewport, and so has
// its list walk every row on each frame of a scroll: a row makes none.
TEST(ListRow, LeavesNoTextWatchingTheViewportAsItsListScrolls) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kRows, QUrl(QStringLiteral("qrc:/list_row_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* list = root->property("list").value<QQuickItem*>();
  ASSERT_NE(list, nullptr);
  auto* content = list->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(content, nullptr);
  draw(root.get());
  EXPECT_EQ(viewport_watchers(content).join(QStringLiteral(", ")).toStdString(), "") << "as first made";
  const double end = list->property("contentHeight").toDouble() - list->height();
  ASSERT_GT(end, 600) << "the rows outnumber the view";
  for (double y = 0; y <= end; y += 48) {
    list->setProperty("contentY", y);
    draw(root.get());
  }
  EXPECT_EQ(viewport_watchers(content).join(QStringLiteral(", ")).toStdString(), "") << "after the rows were reused";
}

}  // namespace
}  // namespace velto::ui
