// The shell's tests on the scripted fake core (ui/testing/scripted_core.h): the core started on it,
// and replies of records by function number.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QQuickItem>
#include <QString>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "scripted_core.h"

namespace velto::ui::shell::testing {

// Function numbers the shell calls.
namespace fn {
constexpr int app_route = 3;
constexpr int current_session = 98;
constexpr int device_code = 118;
constexpr int device_config = 119;
constexpr int logout = 185;
constexpr int new_bridge = 196;
constexpr int own_open_till = 205;
constexpr int refresh_till = 233;
constexpr int lan_stop = 158;
constexpr int clock_skew_minutes = 83;
constexpr int sync_status = 290;
constexpr int till_lock = 300;
constexpr int unsubscribe_realtime = 312;
}  // namespace fn

using ::velto::ui::testing::ok;

// The program's frame as a test window: the shell and its route host over the scope container
// the test gives (no sign-in or kitchen screens: the scripted core is signed in already).
inline constexpr const char* kRouteHostWindow = R"(
import QtQuick
import QtQuick.Window
import Velto.DesignSystem
import Velto.Shell
Window {
    id: frame
    required property ScopeContainer container
    visible: true
    VeltoShell {
        anchors.fill: parent
        RouteHost {
            anchors.fill: parent
            container: frame.container
            loginScreen: Component { Item {} }
            kitchenAccountScreen: Component { Item {} }
        }
    }
}
)";

// Which items a search by object name may answer: any, only a shown one, or only one whose
// ancestors are all shown too.
enum class Shown { any, self, subtree };

// The first item named `name` at or under `item`, depth first.
inline QQuickItem* find_item(QQuickItem* item, const QString& name, Shown shown = Shown::any) {
  if (item == nullptr || (shown == Shown::subtree && !item->isVisible())) return nullptr;
  if (item->objectName() == name && (shown == Shown::any || item->isVisible())) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = find_item(child, name, shown)) return found;
  return nullptr;
}
// A reply the client cannot read: the call fails without a value.
inline QByteArray broken() { return QByteArray(); }

inline core_bridge::SessionSnapshot session_of(const QString& user, const QString& name = QStringLiteral("Sara Adel")) {
  core_bridge::SessionSnapshot s;
  s.user_id = user;
  s.display_name = name;
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return s;
}

inline core_bridge::TillView till_of(const QString& id) {
  core_bridge::TillView t;
  t.id = id;
  t.status = QStringLiteral("open");
  t.is_open = true;
  return t;
}

// The one category of the shell's sell fixtures, "Coffee", and its latte at 45.00; the latte as a
// cart line of one.
inline core_bridge::CategoryView coffee_category() {
  core_bridge::CategoryView c;
  c.id = QStringLiteral("c1");
  c.name = QStringLiteral("Coffee");
  c.is_active = true;
  return c;
}
inline core_bridge::MenuItemView latte_item() {
  core_bridge::MenuItemView m;
  m.id = QStringLiteral("latte");
  m.name = QStringLiteral("Latte");
  m.base_price_minor = 4500;
  m.category_id = QStringLiteral("c1");
  m.is_active = true;
  m.kind = QStringLiteral("item");
  return m;
}
inline core_bridge::CartLineView latte_line() {
  core_bridge::CartLineView line;
  line.key = QStringLiteral("k1");
  line.item_id = QStringLiteral("latte");
  line.name = QStringLiteral("Latte");
  line.qty = 1;
  line.unit_price_minor = line.line_total_minor = 4500;
  line.kind = QStringLiteral("item");
  return line;
}

// The fake core loaded and started (handle 7); a signed-in teller at the order route, no lock,
// no own till, by default.
class ShellCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = fake.start_core();
    ASSERT_TRUE(core.valid());
    fake.reply_to(fn::till_lock, ok(core_bridge::TillLockView{}));
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>{}));
    fake.reply_to(fn::app_route, ok(core_bridge::CoreEnums::AppRoute::Order));
    fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(session_of("u1"))));
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }

  ::velto::ui::testing::ScriptedCore fake;
  core_bridge::CoreHandle core;
};

}  // namespace velto::ui::shell::testing
