/*
 * Runs the real boot against a scripted core library, with timers that move only when a test
 * advances them. The fixture gives each test its own settings, clock and orientation controller; a
 * test scripts the core's replies, starts a notifier, lets pending replies arrive with `settle`
 * and then steps the clock to fire retries. The core's answer to `new` comes later than the call,
 * so a check made before `settle` sees the attempt still running. The last two tests also cover
 * how settings pass through the engine, the map and the environment.
 */
#include "frame/boot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <vector>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/wire.h"
#include "frame/testing/frame_test_fixture.h"

namespace velto::ui::frame::boot_test {

using core_bridge::VeltoError;
using std::chrono::milliseconds;


class BootTest : public testing::FakeCoreFixture {
 protected:
  void SetUp() override {
    FakeCoreFixture::SetUp();
    // The cached session: none.
    fake.reply_to(core_bridge::fn::restore_session_cached, testing::absent_reply());
    settings.app_support_dir = path(QStringLiteral("support/velto"));
    settings.settings_file = path(QStringLiteral("prefs.ini"));
    settings.platform_language = QStringLiteral("en_US");
    // Set by hand, as `componentComplete` is the boot's only place that sets the device class and
    // it does not run for a notifier made in C++.
    orientation.setDeviceClass(QSizeF(1280, 800));
  }
  // `settings` is copied into the notifier, so a test changes it before calling this. The
  // fixture's own orientation controller replaces the shared instance, which keeps the shared
  // one's state out of the checks.
  std::unique_ptr<BootNotifier> boot() {
    auto b = std::make_unique<BootNotifier>(settings, timers);
    b->set_orientation(&orientation);
    return b;
  }
  // Starts `b` and gives the VeltoConfig its `new` was sent: the first `new` fails, so it is the
  // fake's last call, and the retry 200 ms later succeeds.
  core_bridge::VeltoConfig start_and_take_config(BootNotifier& b) {
    fake.reply_to(core_bridge::fn::new_bridge, testing::failure_reply(VeltoError::transient(QStringLiteral("once"))));
    b.start();
    testing::settle();
    // Read before the retry: once `new` succeeds the boot goes on to `restore_session_cached`, and
    // `new` is no longer the last call.
    const FakeCoreStats s = fake.stats();
    EXPECT_EQ(s.last_function, core_bridge::fn::new_bridge);
    // Decodes the bytes that crossed the bridge, so the tests check what the core receives and not
    // what the notifier holds.
    core_bridge::WireReader r(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
    core_bridge::VeltoConfig config;
    EXPECT_TRUE(core_bridge::get(r, config));
    fake.forget(core_bridge::fn::new_bridge);
    timers.advance(milliseconds(200));
    testing::settle();
    return config;
  }

  BootSettings settings;
  ManualTimerSource timers;
  OrientationController orientation;
};

TEST_F(BootTest, StartsTheCoreOnTheStoreInACreatedFolderAndRestoresOrientation) {
  {
    // The inner scope ends this object, and with it writes the file, before the boot opens the
    // same file.
    QSettings prefs(settings.settings_file, QSettings::IniFormat);
    prefs.setValue(QStringLiteral("velto.locale"), QStringLiteral("ar"));
    prefs.setValue(QStringLiteral("velto.orientation_mode"), QStringLiteral("portrait"));
    prefs.setValue(QStringLiteral("velto.landscape_right"), false);
    prefs.setValue(QStringLiteral("velto.tablet_threshold_inches"), 10.0);
  }
  settings.base_url = QStringLiteral("http://127.0.0.1:9");
  settings.app_version = QStringLiteral("0.1.0");
  auto b = boot();
  BootData said;
  QObject::connect(b.get(), &BootNotifier::ready, [&](const BootData& d) { said = d; });
  const auto config = start_and_take_config(*b);

  ASSERT_EQ(b->status(), BootNotifier::Status::Ready);
  EXPECT_TRUE(said.valid());
  EXPECT_EQ(said, b->data());
  const QString folder = path(QStringLiteral("support/velto"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(config.db_path, QDir::toNativeSeparators(folder + QStringLiteral("/velto.db")));
  EXPECT_EQ(config.base_url, QStringLiteral("http://127.0.0.1:9"));
  EXPECT_EQ(config.environment, QStringLiteral("prod"));
  EXPECT_EQ(config.locale, QStringLiteral("ar"));
  EXPECT_EQ(config.app_version, QStringLiteral("0.1.0"));
  // 1280 x 800 is 9.43 inches: a phone at the stored threshold of 10, so portrait it is.
  EXPECT_EQ(orientation.mode(), OrientationMode::portrait);
  EXPECT_FALSE(orientation.landscape_right());
  EXPECT_EQ(orientation.tablet_threshold_inches(), 10.0);
  EXPECT_FALSE(orientation.is_tablet());
  // The persisters write through the boot's vault.
  orientation.set_mode(OrientationMode::landscape);
  EXPECT_EQ(said.vault->orientation_mode(), OrientationMode::landscape);
}

TEST_F(BootTest, AnEmptyStoredLocaleAndVersionStartTheCoreInEnglishWithoutAVersion) {
  {
    QSettings prefs(settings.settings_file, QSettings::IniFormat);
    // The key exists but holds nothing, which must act like a missing key: the core is sent "en".
    prefs.setValue(QStringLiteral("velto.locale"), QString());
  }
  auto b = boot();
  const auto config = start_and_take_config(*b);
  ASSERT_EQ(b->status(), BootNotifier::Status::Ready);
  EXPECT_EQ(config.locale, QStringLiteral("en"));
  EXPECT_FALSE(config.app_version.has_value());
  EXPECT_TRUE(config.base_url.isEmpty());  // offline
}

TEST_F(BootTest, AFailingNewRetriesBehindTheSplashFor38Point2SecondsThenShowsItsTextForm) {
  // An error reply from `new` is retried whatever its kind, since `attempt` leaves `retryable` at
  // its default of true.
  const VeltoError error = VeltoError::internal(QStringLiteral("store is locked"));
  fake.reply_to(core_bridge::fn::new_bridge, testing::failure_reply(error));
  auto b = boot();
  int ready = 0;
  QObject::connect(b.get(), &BootNotifier::ready, [&] { ++ready; });
  b->start();
  testing::settle();
  const core_bridge::CoreLibrary* library = core_bridge::CoreBridge::instance().library();
  ASSERT_NE(library, nullptr);

  std::vector<std::int64_t> waits;
  std::int64_t splash = 0;
  while (b->status() == BootNotifier::Status::Loading) {
    // Advances by exactly the wait that is due, so the list records the series itself. The check
    // that it is above zero ends the test instead of looping on a clock that does not move.
    const std::int64_t due = timers.next_due_in_ms();
    ASSERT_GT(due, 0);
    waits.push_back(due);
    splash += due;
    timers.advance(milliseconds(due));
    testing::settle();
  }
  // Six waits double from 200 to 6,400 and make 12,600 ms; four more at the 6,400 limit add
  // 25,600, together 38,200.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400}));
  EXPECT_EQ(splash, 38200);
  EXPECT_EQ(b->status(), BootNotifier::Status::Failed);
  EXPECT_EQ(b->message(), error.text_form());
  EXPECT_EQ(b->retry_label(), QStringLiteral("Retry"));
  EXPECT_EQ(fake.stats().port_calls, 11);  // eleven `new`s
  EXPECT_EQ(timers.pending(), 0);

  // The error page's retry is one more `new` on the same bridge, and its failure shows at once.
  b->retry();
  testing::settle();
  EXPECT_EQ(b->status(), BootNotifier::Status::Failed);
  EXPECT_EQ(fake.stats().port_calls, 12);
  // Nothing is scheduled: the status was already Failed, and `fail` starts a timed retry only
  // while Loading.
  EXPECT_EQ(timers.pending(), 0);

  fake.forget(core_bridge::fn::new_bridge);  // unscripted again: `new` answers
  b->retry();
  EXPECT_EQ(b->status(), BootNotifier::Status::Failed);  // the error page stays while it runs
  testing::settle();
  EXPECT_EQ(b->status(), BootNotifier::Status::Ready);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(core_bridge::CoreBridge::instance().library(), library);  // initialised once
}

TEST_F(BootTest, OneFailureCostsOneSplashOf200MsAndNoErrorPage) {
  fake.reply_to(core_bridge::fn::new_bridge, testing::failure_reply(VeltoError::transient(QStringLiteral("busy"))));
  auto b = boot();
  std::vector<BootNotifier::Status> seen;
  // Records the status at every change, so even a brief Failed between two attempts would be seen.
  QObject::connect(b.get(), &BootNotifier::changed, [&] { seen.push_back(b->status()); });
  b->start();
  testing::settle();
  fake.forget(core_bridge::fn::new_bridge);
  // One millisecond short of the 200 ms wait nothing runs yet; the next one makes it due.
  timers.advance(milliseconds(199));
  testing::settle();
  EXPECT_EQ(b->status(), BootNotifier::Status::Loading);
  timers.advance(milliseconds(1));
  testing::settle();
  EXPECT_EQ(b->status(), BootNotifier::Status::Ready);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), BootNotifier::Status::Failed), 0);
}

TEST_F(BootTest, FailureTextsByWhereTheBootStopped) {
  // One row sets where the boot stops and what the error page must then show; the language matters
  // only where the core gives no label of its own.
  struct Case {
    const char* what;
    QString language;
    bool missing_library;
    bool folder_is_a_file;
    bool restore_panics;
    QString core_retry_text;  // the core's "sync.retry"
    QString message_has;
    QString retry_label;
  } cases[] = {
      {"no library, English", QStringLiteral("en_GB"), true, false, false, {}, QStringLiteral("/nowhere/libvelto_core.so"),
       QStringLiteral("Retry")},
      {"no library, Arabic", QStringLiteral("ar_EG"), true, false, false, {}, QStringLiteral("/nowhere/libvelto_core.so"),
       QStringLiteral("إعادة المحاولة")},
      {"a folder that cannot be made", QStringLiteral("en"), false, true, false, {}, QStringLiteral("cannot be created"),
       QStringLiteral("Retry")},
      {"after the core started", QStringLiteral("en"), false, false, true, QStringLiteral("Try again"),
       QStringLiteral("boom"), QStringLiteral("Try again")},
      {"after the core started, the key untranslated", QStringLiteral("ar"), false, false, true,
       QStringLiteral("sync.retry"), QStringLiteral("boom"), QStringLiteral("إعادة المحاولة")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stopping the core and resetting the bridge lets each row load the library named by the
    // variable set next; otherwise an earlier row's library would carry over.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    qputenv("VELTO_CORE_LIBRARY", c.missing_library ? QByteArray("/nowhere/libvelto_core.so") : QByteArray(VELTO_FAKE_CORE));
    BootSettings s = settings;
    s.platform_language = c.language;
    if (c.folder_is_a_file) {
      s.app_support_dir = path(QStringLiteral("plain-file"));
      QFile file(s.app_support_dir);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.restore_panics) {
      // The length is given because the zero bytes inside would end the literal early: five bytes
      // before "boom" and four in it make nine.
      fake.reply_to(core_bridge::fn::restore_session_cached, QByteArray("\3\4\0\0\0boom", 9));
      fake.reply_to(core_bridge::fn::tr, testing::text_reply(c.core_retry_text));
    } else {
      fake.reply_to(core_bridge::fn::restore_session_cached, testing::absent_reply());
    }
    BootNotifier b(s, timers);
    b.set_orientation(&orientation);
    b.start();
    // At most eleven rounds, the first attempt and ten retries. The longest wait is 6,400 ms, so
    // each advance fires whichever retry is pending.
    for (int i = 0; i < 11 && b.status() == BootNotifier::Status::Loading; ++i) {
      testing::settle();
      timers.advance(milliseconds(6400));
    }
    ASSERT_EQ(b.status(), BootNotifier::Status::Failed);
    EXPECT_TRUE(b.message().contains(c.message_has)) << b.message().toStdString();
    EXPECT_EQ(b.retry_label(), c.retry_label);
    // A missing library is not found by trying again: the error page comes at once.
    EXPECT_EQ(b.retries_made(), c.missing_library ? 0 : kMaxRecomputes);
  }
}

TEST(BootSettingsTest, TheHostsSettingsReachTheBootOverThePlatformDefaults) {
  QQmlEngine engine;
  EXPECT_EQ(boot_settings(&engine).app_support_dir, BootSettings::platform_defaults().app_support_dir);
  // Fields left unset here are handed as well: `to_map` writes all six, so their empty texts
  // replace the defaults.
  BootSettings handed;
  handed.app_support_dir = QStringLiteral("/tmp/velto-test");
  handed.base_url = QStringLiteral("http://127.0.0.1:4000");
  set_boot_settings(engine, handed);
  EXPECT_EQ(boot_settings(&engine).app_support_dir, handed.app_support_dir);
  EXPECT_EQ(boot_settings(&engine).base_url, handed.base_url);
  const BootSettings over = BootSettings::from_map({{QStringLiteral("baseUrl"), QString()}}, handed);
  EXPECT_TRUE(over.base_url.isEmpty());
  EXPECT_EQ(over.app_support_dir, handed.app_support_dir);
}

// The retry series may start from another first wait: the same ten retries, doubling to 32 times
// the first. The environment's setting is taken only as a whole number of 1 to 60,000 ms.
TEST_F(BootTest, TheRetrySeriesStartsFromTheSettingsFirstWait) {
  fake.reply_to(core_bridge::fn::new_bridge, testing::failure_reply(VeltoError::internal(QStringLiteral("store is locked"))));
  settings.retry_first_wait = milliseconds(25);
  auto b = boot();
  b->start();
  testing::settle();
  std::vector<std::int64_t> waits;
  while (b->status() == BootNotifier::Status::Loading) {
    const std::int64_t due = timers.next_due_in_ms();
    ASSERT_GT(due, 0);
    waits.push_back(due);
    timers.advance(milliseconds(due));
    testing::settle();
  }
  // 32 times 25 is 800, reached at the sixth wait; the whole series takes 4,775 ms.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{25, 50, 100, 200, 400, 800, 800, 800, 800, 800}));
  EXPECT_EQ(b->status(), BootNotifier::Status::Failed);
  EXPECT_EQ(fake.stats().port_calls, 11);

  // `qgetenv` gives an empty result for both an unset and an empty variable, so the flag is needed
  // to put the right one back.
  const QByteArray before = qgetenv("VELTO_BOOT_RETRY_MS");
  const bool had = qEnvironmentVariableIsSet("VELTO_BOOT_RETRY_MS");
  // The rows stand on both sides of the limits: 60,000 is taken, 60,001 and 0 fall back to 200, as
  // do text and an unset variable, written as null.
  const struct {
    const char* value;
    std::int64_t first_ms;
  } cases[] = {{nullptr, 200}, {"25", 25}, {"60000", 60000}, {"0", 200}, {"-5", 200}, {"60001", 200}, {"fast", 200}, {"", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      qputenv("VELTO_BOOT_RETRY_MS", c.value);
    else
      qunsetenv("VELTO_BOOT_RETRY_MS");
    const BootSettings defaults = BootSettings::platform_defaults();
    EXPECT_EQ(defaults.retry_first_wait.count(), c.first_ms);
    // Handed through an engine, it arrives as it was.
    EXPECT_EQ(BootSettings::from_map(defaults.to_map(), BootSettings{}).retry_first_wait.count(), c.first_ms);
  }
  // The loop above uses only `EXPECT` checks, which carry on after a failure, so the variable is
  // put back either way.
  if (had)
    qputenv("VELTO_BOOT_RETRY_MS", before);
  else
    qunsetenv("VELTO_BOOT_RETRY_MS");
}

}  // namespace velto::ui::frame::boot_test
