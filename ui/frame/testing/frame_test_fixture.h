// The frame's tests against the scripted fake core (ui/testing/scripted_core.h): the bridge loads
// its library through VELTO_CORE_LIBRARY, as the product loads the real one, so a test sees the
// boot's own bridge start. Replies are scripted by function number (`fake.reply_to`); `settle`
// lets the GUI thread take the posted replies.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core_bridge/core_bridge.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/velto_error.h"
#include "core_bridge/wire.h"
#include "scripted_core.h"

namespace velto::ui::frame::testing {

// The reply bytes of a call that failed with `error`.
inline QByteArray failure_reply(const core_bridge::VeltoError& error) {
  core_bridge::WireWriter w;
  w.u8(1);
  core_bridge::put(w, error);
  return w.take();
}

// A success whose value is one text.
inline QByteArray text_reply(const QString& text) {
  core_bridge::WireWriter w;
  w.u8(0);
  const QByteArray utf8 = text.toUtf8();
  w.fixed<qint32>(static_cast<qint32>(utf8.size()));
  w.raw(utf8.constData(), utf8.size());
  return w.take();
}

// A success whose value is an absent option (or any function answering one zero byte).
inline QByteArray absent_reply() { return QByteArray("\0\0", 2); }

// Lets the GUI thread take the replies the fake posted (it posts them at once).
inline void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class FakeCoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_library_ = qgetenv("VELTO_CORE_LIBRARY");
    qputenv("VELTO_CORE_LIBRARY", VELTO_FAKE_CORE);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    if (saved_library_.isEmpty()) {
      qunsetenv("VELTO_CORE_LIBRARY");
    } else {
      qputenv("VELTO_CORE_LIBRARY", saved_library_);
    }
  }
  // Initialises the bridge on the fake and starts the core (handle 7).
  core_bridge::CoreHandle start_core() {
    EXPECT_FALSE(core_bridge::CoreBridge::instance().init());
    auto made = core_bridge::testing::wait(core_bridge::VeltoCore::start(core_bridge::VeltoConfig{}));
    EXPECT_TRUE(made && made->ok());
    return core_bridge::VeltoCore::current();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  ::velto::ui::testing::ScriptedCore fake;
  QTemporaryDir dir_;

 private:
  QByteArray saved_library_;
};

}  // namespace velto::ui::frame::testing
