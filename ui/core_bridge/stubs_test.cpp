// The call frame against a fake core library: loading and refusing it, every kind of reply, the
// freeing of sync replies and the references lent with each call.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/testing/fake_core.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::core_bridge {
namespace {

using testing::wait;

QByteArray bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(static_cast<char>(v));
  return out;
}

using Fake = testing::FakeCoreLibrary;

class FakeCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
  }
  void TearDown() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
  }
  // Loads the fake and starts the core object on it (handle 7, one reference).
  CoreHandle start() {
    EXPECT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)));
    auto made = wait(VeltoCore::start(VeltoConfig{}));
    EXPECT_TRUE(made && made->ok());
    EXPECT_EQ(fake.stats().references, 1);
    return VeltoCore::current();
  }

  Fake fake{VELTO_FAKE_CORE};
};

TEST_F(FakeCoreTest, LoadingChecksTheLibraryFirst) {
  Fake other(VELTO_FAKE_CORE_OTHER_HASH);
  // Before init nothing reaches a library.
  Reply<QString> early = api::hello(QStringLiteral("Ana"));
  ASSERT_TRUE(early.fault());
  EXPECT_EQ(early.fault()->kind, Fault::Kind::not_initialised);
  EXPECT_EQ(fake.stats().sync_calls, 0);

  auto missing = CoreBridge::instance().init(QStringLiteral("/nonexistent/dir/libvelto_core.so"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind, Fault::Kind::load);
  EXPECT_TRUE(missing->message.contains(QStringLiteral("/nonexistent/dir/libvelto_core.so"))) << missing->message.toStdString();

  auto refused = CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE_OTHER_HASH));
  ASSERT_TRUE(refused);
  const QString theirs = QStringLiteral("0x") + QString::number(kContentHash ^ 0x5A5A5A5Au, 16).toUpper().rightJustified(8, QLatin1Char('0'));
  const QString ours = QStringLiteral("0x") + QString::number(kContentHash, 16).toUpper().rightJustified(8, QLatin1Char('0'));
  EXPECT_TRUE(refused->message.contains(theirs) && refused->message.contains(ours)) << refused->message.toStdString();
  EXPECT_EQ(CoreBridge::instance().library(), nullptr);
  const FakeCoreStats refused_stats = other.stats();
  EXPECT_EQ(refused_stats.sync_calls + refused_stats.port_calls + refused_stats.retains, 0);

  // A failed load can be tried again; a second init is a state error.
  EXPECT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)));
  auto again = CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kind, Fault::Kind::already_initialised);
  Reply<QString> hello = api::hello(QStringLiteral("Ana"));
  EXPECT_EQ(fake.stats().sync_calls, 1);
  // hello takes no handle: its name is the whole argument.
  EXPECT_EQ(fake.stats().last_args_len, 7);
}

// By full path: dlopen would not search the executable's folder for a bare file name.
TEST(CoreLibraryPathTest, TheSettingElseTheFileBesideTheExecutable) {
  const QByteArray saved = qgetenv("VELTO_CORE_LIBRARY");
  qunsetenv("VELTO_CORE_LIBRARY");
  EXPECT_EQ(default_library_path(), QCoreApplication::applicationDirPath() + QStringLiteral("/libvelto_core.so"));
  qputenv("VELTO_CORE_LIBRARY", "/opt/velto/lib/libvelto_core.so");
  EXPECT_EQ(default_library_path(), QStringLiteral("/opt/velto/lib/libvelto_core.so"));
  if (saved.isEmpty()) {
    qunsetenv("VELTO_CORE_LIBRARY");
  } else {
    qputenv("VELTO_CORE_LIBRARY", saved);
  }
}

TEST_F(FakeCoreTest, EveryReplyHasItsOutcome) {
  const CoreHandle core = start();
  const QByteArray offline_error = bytes({0, 0, 0, 0, 1, 0, 0, 0, 'x'});
  struct Case {
    const char* what;
    QByteArray reply;
    bool fallible_port;          // through cart_discount_id (port, can fail), else tr (sync, cannot)
    std::optional<Fault::Kind> fault;
    std::optional<VeltoError> error;
  } cases[] = {
      {"failure with a decoder", QByteArray(1, 1) + offline_error, true, {}, VeltoError::offline(QStringLiteral("x"))},
      {"failure without one", QByteArray(1, 1) + offline_error, false, Fault::Kind::failure_without_decoder, {}},
      {"panic", bytes({3, 4, 0, 0, 0, 'b', 'o', 'o', 'm'}), false, Fault::Kind::panic, {}},
      {"panic on a port", bytes({3, 4, 0, 0, 0, 'b', 'o', 'o', 'm'}), true, Fault::Kind::panic, {}},
      {"action 7", bytes({7}), false, Fault::Kind::unsupported_action, {}},
      {"end of stream", bytes({2}), true, Fault::Kind::end_of_stream, {}},
      {"a cut reply", bytes({0, 5, 0, 0, 0, 'a', 'b'}), false, Fault::Kind::decode, {}},
      {"bad UTF-8", bytes({0, 2, 0, 0, 0, 0xC3, 0x28}), false, Fault::Kind::decode, {}},
      {"an error tag out of range", bytes({1, 7, 0, 0, 0}), true, Fault::Kind::decode, {}},
      {"an empty reply", QByteArray(), false, Fault::Kind::decode, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.reply(c.reply);
    const std::int64_t frees = fake.stats().frees;
    const std::int64_t syncs = fake.stats().sync_calls;
    std::optional<Fault> fault;
    std::optional<VeltoError> error;
    if (c.fallible_port) {
      auto reply = wait(api::cart_discount_id(core, std::nullopt));
      ASSERT_TRUE(reply);
      if (reply->fault()) fault = *reply->fault();
      if (reply->error()) error = *reply->error();
    } else {
      Reply<QString> reply = api::tr(core, QStringLiteral("k"));
      if (reply.fault()) fault = *reply.fault();
      if (reply.error()) error = *reply.error();
      // Freed once, even when the reply does not decode (an empty one has nothing to free).
      EXPECT_EQ(fake.stats().frees - frees, c.reply.isEmpty() ? 0 : fake.stats().sync_calls - syncs);
    }
    EXPECT_EQ(fault ? std::optional(fault->kind) : std::nullopt, c.fault);
    EXPECT_EQ(error, c.error);
    if (c.fault == Fault::Kind::panic) {
      EXPECT_EQ(fault->message, QStringLiteral("boom"));
    }
    if (c.fault == Fault::Kind::failure_without_decoder) {
      EXPECT_EQ(fault->payload, offline_error);
    }
    EXPECT_EQ(fake.stats().references, 1);
  }

  // Values: a bool of 02 is true, a count of -1 an empty list, AppRoute 5 and -1 fail.
  fake.reply(bytes({0, 2}));
  EXPECT_EQ(api::is_rtl(core).value(), true);
  fake.reply(bytes({0, 0xFF, 0xFF, 0xFF, 0xFF}));
  auto logs = wait(api::recent_logs(core));
  ASSERT_TRUE(logs && logs->ok());
  EXPECT_TRUE(logs->value().isEmpty());
  fake.reply(bytes({0, 3, 0, 0, 0}));
  EXPECT_EQ(api::app_route(core).value(), CoreEnums::AppRoute::Order);
  for (const QByteArray& out_of_range : {bytes({0, 5, 0, 0, 0}), bytes({0, 0xFF, 0xFF, 0xFF, 0xFF})}) {
    fake.reply(out_of_range);
    Reply<CoreEnums::AppRoute> route = api::app_route(core);
    ASSERT_TRUE(route.fault());
    EXPECT_EQ(route.fault()->kind, Fault::Kind::decode);
  }
  EXPECT_EQ(fake.stats().references, 1);
}

TEST_F(FakeCoreTest, ArgumentsTravelAfterTheHandleAndFailuresSendNothing) {
  const CoreHandle core = start();
  fake.reply(bytes({0, 0, 0, 0, 0}));
  ASSERT_TRUE(api::format_time(core, QStringLiteral("t"), CoreEnums::TimeStyle::Receipt).ok());
  const FakeCoreStats s = fake.stats();
  EXPECT_EQ(s.last_function, 134);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s.last_args), s.last_args_len),
            bytes({7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 't', 3, 0, 0, 0}));

  // An argument without a wire form: nothing sent, nothing retained.
  Reply<QString> bad = api::format_time(core, QStringLiteral("t"), static_cast<CoreEnums::TimeStyle>(9));
  ASSERT_TRUE(bad.fault());
  EXPECT_EQ(bad.fault()->kind, Fault::Kind::encode);
  EXPECT_EQ(fake.stats().sync_calls, s.sync_calls);
  EXPECT_EQ(fake.stats().retains, s.retains);
  EXPECT_EQ(fake.stats().references, 1);
  // A released handle: nothing sent.
  Reply<QString> disposed = api::tr(CoreHandle(), QStringLiteral("k"));
  ASSERT_TRUE(disposed.fault());
  EXPECT_EQ(disposed.fault()->kind, Fault::Kind::disposed);
  EXPECT_EQ(fake.stats().sync_calls, s.sync_calls);
}

TEST_F(FakeCoreTest, EachPortReplyReachesItsOwnCallOnce) {
  const CoreHandle core = start();
  fake.reply(bytes({0, 1, 1, 0, 0, 0, 'a'}));
  QFuture<Reply<std::optional<QString>>> first = api::cart_discount_id(core, QStringLiteral("t1"));
  const std::int64_t first_port = fake.stats().last_port;
  fake.reply(bytes({0, 1, 1, 0, 0, 0, 'b'}));
  QFuture<Reply<std::optional<QString>>> second = api::cart_discount_id(core, QStringLiteral("t2"));
  EXPECT_NE(fake.stats().last_port, first_port);
  EXPECT_EQ(wait(second)->value(), QStringLiteral("b"));
  EXPECT_EQ(wait(first)->value(), QStringLiteral("a"));
  EXPECT_EQ(CoreBridge::instance().open_ports(), 0u);

  // A reply nobody waits for any more is dropped: the call is cancelled, never completed.
  QFuture<Reply<std::optional<QString>>> dropped = api::cart_discount_id(core, std::nullopt);
  CoreBridge::instance().close_port(fake.stats().last_port);
  EXPECT_FALSE(wait(dropped));
  EXPECT_TRUE(dropped.isCanceled());
  EXPECT_EQ(fake.stats().references, 1);
}

TEST_F(FakeCoreTest, ANewStartReleasesTheOldCoreFirst) {
  start();
  const std::int64_t releases = fake.stats().releases;
  auto made = wait(VeltoCore::start(VeltoConfig{}));
  ASSERT_TRUE(made && made->ok());
  EXPECT_EQ(fake.stats().releases, releases + 1);
  EXPECT_EQ(fake.stats().references, 1);
  made.reset();
  VeltoCore::stop();
  EXPECT_EQ(fake.stats().references, 0);
}

// As the program ends: every core ended within the limit lets the exit go on; a core still working
// then is said on standard error, and the process ends at once with a failing status.
TEST_F(FakeCoreTest, AStopThatLeavesACoreWorkingSaysSoAndFailsTheExit) {
  start();
  const auto answers = reinterpret_cast<FakeCoreEndAllAnswers>(dlsym(fake.dl, "fake_core_end_all_answers"));
  ASSERT_NE(answers, nullptr);
  answers(0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(VeltoCore::end_or_fail_for_exit(std::chrono::milliseconds(50)), ::testing::ExitedWithCode(EXIT_FAILURE),
              "the store was not closed: the core was still working 50 ms after the window closed");
  answers(1);
  VeltoCore::end_or_fail_for_exit(std::chrono::milliseconds(50));
  EXPECT_EQ(fake.stats().references, 0) << "the current core let go";
}

}  // namespace
}  // namespace velto::ui::core_bridge
