// The shell's tests on the fake core library: the core started on it, and replies of records by
// function number.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"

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

// A successful reply carrying `value`.
template <class T>
QByteArray ok(const T& value) {
  core_bridge::WireWriter w;
  w.u8(0);
  core_bridge::put(w, value);
  return w.take();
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

// The fake core loaded and started (handle 7); a signed-in teller at the order route, no lock,
// no own till, by default.
class ShellCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    ASSERT_FALSE(core_bridge::CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)));
    auto made = core_bridge::testing::wait(core_bridge::VeltoCore::start(core_bridge::VeltoConfig{}));
    ASSERT_TRUE(made && made->ok());
    core = core_bridge::VeltoCore::current();
    fake.reply_to(fn::till_lock, ok(core_bridge::TillLockView{}));
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>{}));
    fake.reply_to(fn::app_route, ok(core_bridge::CoreEnums::AppRoute::Order));
    fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(session_of("u1"))));
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }

  core_bridge::testing::FakeCoreLibrary fake{VELTO_FAKE_CORE};
  core_bridge::CoreHandle core;
};

}  // namespace velto::ui::shell::testing
