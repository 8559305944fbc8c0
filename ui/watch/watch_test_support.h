// Test support of the watchers: the fake core library started as the current core, with replies
// scripted per function number, call counts per function and the sink ports of the last call.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <optional>
#include <vector>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/testing/fake_core.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"

namespace velto::ui::watch::testing {

namespace cb = core_bridge;

// A success reply carrying `value`.
template <class T>
QByteArray ok_reply(const T& value) {
  cb::WireWriter w;
  w.u8(0);
  cb::put(w, value);
  return w.take();
}
inline QByteArray unit_reply() { return QByteArray(1, '\0'); }
inline QByteArray error_reply(const cb::VeltoError& e) {
  cb::WireWriter w;
  w.u8(1);
  cb::put(w, e);
  return w.take();
}
// A stream message: one item of `value`, or the end (2).
template <class T>
QByteArray stream_item(const T& value) {
  return ok_reply(value);
}
inline const QByteArray kStreamEnd(1, '\x02');

inline cb::SessionSnapshot teller() {
  cb::SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = QStringLiteral("Mona");
  s.role = QStringLiteral("teller");
  return s;
}

// Handles the replies the GUI thread has been posted.
inline void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct WatchFake : cb::testing::FakeCoreLibrary {
  WatchFake() : FakeCoreLibrary(VELTO_FAKE_CORE) {
    post_to = reinterpret_cast<FakeCorePost>(dlsym(dl, "fake_core_post"));
  }
  bool post(std::int64_t port, const QByteArray& b) const {
    return post_to(port, reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::int32_t>(b.size()));
  }
  // The sink ports the last call named, in argument order (each a text after the handle).
  std::vector<std::int64_t> sink_ports() const {
    FakeCoreStats s = stats();
    QByteArray args(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
    cb::WireReader r(args);
    quint64 handle = 0;
    r.fixed(handle);
    std::vector<std::int64_t> ports;
    QString text;
    while (!r.at_end() && r.text(text)) ports.push_back(text.toLongLong());
    return ports;
  }
  void signed_in(bool yes) const {
    reply_to(core_bridge::fn::current_session, yes ? ok_reply(std::optional<cb::SessionSnapshot>(teller()))
                     : ok_reply(std::optional<cb::SessionSnapshot>()));
  }
  FakeCorePost post_to;
};

// The fake started as the current core (handle 7); replies are unscripted (success, nothing).
// It starts in the constructor, so fixtures' members built on `core` get the started one.
class WatchTest : public ::testing::Test {
 protected:
  WatchTest() : core(start_fake()) {}
  ~WatchTest() override {
    settle();
    core.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
  void SetUp() override { ASSERT_TRUE(core.valid()); }
  static cb::CoreHandle start_fake() {
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    if (cb::CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE))) return {};
    auto made = cb::testing::wait(cb::VeltoCore::start(cb::VeltoConfig{}));
    if (!made || !made->ok()) return {};
    return cb::VeltoCore::current();
  }
  WatchFake fake;  // first: reset before the core starts on it
  cb::CoreHandle core;
};

}  // namespace velto::ui::watch::testing
