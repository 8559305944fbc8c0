// Roles, the shell state's reads and re-reads, and the outbox summary, against the fake core.
#include <gtest/gtest.h>

#include <QPointer>
#include <QSet>

#include "core_bridge/testing/bridge_test_support.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "shell/outbox_notifier.h"
#include "shell/roles.h"
#include "shell/shell_notifier.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace shell_state_test {

using core_bridge::CoreEnums::AppRoute;
using testing::broken;
using testing::ok;
namespace fn = testing::fn;

// Builds a capability test that holds exactly the listed names and answers false to any other. The
// lambda keeps its own copy of the set, so the test stays usable after the initializer list is
// gone.
CapabilityTest caps(std::initializer_list<const char*> held) {
  QSet<QString> set;
  for (const char* c : held) set.insert(QString::fromLatin1(c));
  return [set](const QString& c) { return set.contains(c); };
}

// Either payments.take or till.open is enough to make a teller, and whoever is not a teller gets
// the waiter shell, even with no capability at all. Kitchen-only needs kitchen.display.read and is
// lost through tickets.open or orders.create, but not through till.open. The last row therefore
// holds both flags at once: the two answers are independent, and a caller must not treat them as
// exclusive.
TEST(ShellRoles, TellerWaiterAndKitchenOnlyFollowTheCapabilities) {
  struct Case {
    CapabilityTest can;
    bool teller;
    bool kitchen_only;
  } cases[] = {
      {caps({"payments.take"}), true, false},
      {caps({"till.open"}), true, false},
      {caps({}), false, false},
      {caps({"orders.create"}), false, false},
      {caps({"kitchen.display.read"}), false, true},
      {caps({"kitchen.display.read", "tickets.open"}), false, false},
      {caps({"kitchen.display.read", "orders.create"}), false, false},
      {caps({"kitchen.display.read", "till.open"}), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(takes_money(c.can), c.teller);
    EXPECT_EQ(shell_kind_of(c.can), c.teller ? ShellKind::teller : ShellKind::waiter);
    EXPECT_EQ(is_kitchen_only(c.can), c.kitchen_only);
  }
}

using ShellStateReads = testing::ShellCoreTest;

// The notifier reads once while it is constructed and again within each bump, so the results can
// be checked right after the call without running the event loop. The changed signal follows a
// difference in the state, not the read itself.
TEST_F(ShellStateReads, ADrawerTickThatChangesNothingKeepsTheStateAndAChangeReplacesIt) {
  frame::TickNotifier drawer;
  ShellNotifier shell(core, &drawer, {}, {});
  int changes = 0;
  // Connected after construction, so the first read is not among the counted changes.
  QObject::connect(&shell, &ShellNotifier::changed, [&] { ++changes; });
  EXPECT_EQ(shell.route(), QStringLiteral("order"));
  EXPECT_EQ(shell.user_id(), QStringLiteral("u1"));
  EXPECT_EQ(fake.calls_of(fn::till_lock), 1);
  EXPECT_EQ(fake.calls_of(fn::current_session), 1);

  drawer.bump();
  // One read from the constructor and one from the bump; both gave equal states, so no change was
  // signalled.
  EXPECT_EQ(shell.reads(), 2);
  EXPECT_EQ(changes, 0);

  core_bridge::TillLockView locked;
  locked.locked = true;
  locked.reason = QStringLiteral("no_till");
  fake.reply_to(fn::till_lock, ok(locked));
  drawer.bump();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(shell.till_locked());

  // Only the session differs from the previous read here, which shows that a new user alone is
  // enough to replace the state.
  fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(testing::session_of("u2"))));
  drawer.bump();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(shell.user_id(), QStringLiteral("u2"));
}

TEST_F(ShellStateReads, FailedReadsFallBackWithoutBlockingTheShell) {
  // The first read: the lock does not lock, no till is known.
  fake.reply_to(fn::till_lock, broken());
  // The failing replies must be in place before the notifier is constructed, because its
  // constructor already reads.
  fake.reply_to(fn::own_open_till, broken());
  frame::TickNotifier drawer;
  ShellNotifier shell(core, &drawer, {}, {});
  EXPECT_EQ(shell.state().till_lock, unlocked_till_lock());
  // The fallback lock also lets a till be opened, so a failed read does not keep staff from
  // starting work.
  EXPECT_TRUE(shell.state().till_lock.can_open);
  EXPECT_FALSE(shell.has_own_open_till());

  // A till once known is kept through a failed read; so are the route and the session.
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of("t1"))));
  drawer.bump();
  ASSERT_TRUE(shell.has_own_open_till());
  // Three reads fail in the same pass, and each one has to fall back to its own last value: till
  // t1, route order, user u1.
  fake.reply_to(fn::own_open_till, broken());
  fake.reply_to(fn::app_route, broken());
  fake.reply_to(fn::current_session, broken());
  drawer.bump();
  ASSERT_TRUE(shell.has_own_open_till());
  EXPECT_EQ(shell.state().own_open_till->id, QStringLiteral("t1"));
  EXPECT_EQ(shell.route(), QStringLiteral("order"));
  EXPECT_EQ(shell.user_id(), QStringLiteral("u1"));
}

TEST_F(ShellStateReads, RefreshRereadsAndRearmsButTheDrawerTickOnlyRereads) {
  frame::TickNotifier drawer;
  int rearms = 0;
  ShellNotifier shell(core, &drawer, [&] { ++rearms; }, {});
  drawer.bump();
  EXPECT_EQ(rearms, 0);
  // The new route is seen only by the next read, which here is the one refresh makes; signed_in
  // then turns false with the login route.
  fake.reply_to(fn::app_route, ok(AppRoute::Login));
  shell.refresh();
  EXPECT_EQ(rearms, 1);
  EXPECT_EQ(shell.route(), QStringLiteral("login"));
  EXPECT_FALSE(shell.signed_in());
}

TEST_F(ShellStateReads, ReconcileTillIgnoresTheServersFailureAndStopsWithTheNotifier) {
  fake.reply_to(fn::refresh_till, broken());
  auto shell = std::make_unique<ShellNotifier>(core, nullptr, std::function<void()>{}, CapabilityTest{});
  // Set after the constructor has read, so till t9 can only become known through the re-read that
  // follows refresh_till, even though that call itself fails.
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of("t9"))));
  QFuture<void> done = shell->reconcile_till();
  EXPECT_FALSE(done.isFinished());
  // The completion comes after the re-read: whoever awaits it sees the new own till.
  bool had_till_when_done = false;
  // With Launch::Sync the continuation runs at the moment the future finishes, so it records what
  // the notifier knew right then. Checking after the wait loop instead would also pass if the
  // re-read came later than the completion.
  done.then(QtFuture::Launch::Sync, [&] { had_till_when_done = shell->has_own_open_till(); });
  // The answer arrives through the event loop, so it has to run; the wait is bounded to 50 rounds
  // so that a lost completion fails the test instead of hanging it.
  for (int i = 0; i < 50 && !done.isFinished(); ++i) ::velto::ui::core_bridge::testing::wait_for_events(10);
  EXPECT_TRUE(done.isFinished());
  EXPECT_TRUE(had_till_when_done);

  // The answer arrives after the notifier is gone: nothing reads any more.
  fake.hold(true);
  QFuture<void> late = shell->reconcile_till();
  // Taken while the answer is still held back, so any later till_lock call would have to come from
  // the destroyed notifier's completion.
  const auto reads_before = fake.calls_of(fn::till_lock);
  shell.reset();
  fake.hold(false);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(fake.calls_of(fn::till_lock), reads_before);
  // Its completion still comes, so nothing that awaits it hangs.
  EXPECT_TRUE(late.isFinished());
}

// Each notifier takes the route during its construction, so the reply is changed before each new
// one. The same kitchen capability counts at DeviceSetup and not at Login.
TEST_F(ShellStateReads, RolesComeFromTheSessionAndKitchenOnlyOnlyAtDeviceSetup) {
  const CapabilityTest kitchen = caps({"kitchen.display.read"});
  fake.reply_to(fn::app_route, ok(AppRoute::DeviceSetup));
  ShellNotifier at_setup(core, nullptr, {}, kitchen);
  EXPECT_TRUE(at_setup.kitchen_only());
  EXPECT_FALSE(at_setup.teller());

  fake.reply_to(fn::app_route, ok(AppRoute::Login));
  ShellNotifier at_login(core, nullptr, {}, kitchen);
  EXPECT_FALSE(at_login.kitchen_only());

  fake.reply_to(fn::app_route, ok(AppRoute::Order));
  ShellNotifier teller(core, nullptr, {}, caps({"till.open"}));
  EXPECT_TRUE(teller.teller());
  // Without a capability test nobody takes money.
  ShellNotifier none(core, nullptr, {}, {});
  EXPECT_FALSE(none.teller());
}

// The cases fix the precedence: dead items first, then being offline, then pending items. The
// count goes with the state: 2 dead and 5 pending while offline gives stuck with 2, not offline
// with 5. The online flag is passed through unchanged, whichever state wins.
TEST(ShellOutbox, TheSnapshotFollowsTheSyncStatus) {
  struct Case {
    quint32 dead;
    bool online;
    quint32 pending;
    OutboxState state;
    int count;
  } cases[] = {
      {2, false, 5, OutboxState::stuck, 2},  // a dead item shows even offline
      {1, true, 0, OutboxState::stuck, 1},
      {0, false, 3, OutboxState::offline, 3},
      {0, false, 0, OutboxState::offline, 0},
      {0, true, 0, OutboxState::synced, 0},
      {0, true, 4, OutboxState::queued, 4},
  };
  for (const auto& c : cases) {
    core_bridge::SyncStatusView status;
    status.dead_count = c.dead;
    status.online = c.online;
    status.pending_count = c.pending;
    const OutboxSnapshot s = outbox_snapshot_from(status, 0);
    EXPECT_EQ(s.state, c.state) << c.dead << c.online << c.pending;
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.online, c.online);
  }
  EXPECT_EQ(outbox_label_key(OutboxState::stuck), QStringLiteral("chrome.stuck"));
  EXPECT_EQ(outbox_label_key(OutboxState::synced), QStringLiteral("chrome.online"));
}

TEST(ShellOutbox, TheClockBannerShowsOnlyPastFourMinutesEitherWay) {
  // The limit itself is still quiet: a skew of exactly 4 shows nothing, and 5 is the first that
  // does, with the sign ignored.
  for (int skew : {0, 4, -4}) EXPECT_FALSE(shows_clock_banner(skew)) << skew;
  for (int skew : {5, -5, 90}) EXPECT_TRUE(shows_clock_banner(skew)) << skew;
}

using ShellOutboxReads = testing::ShellCoreTest;

TEST_F(ShellOutboxReads, ItRereadsOnPulsesAndTicksAndEveryTenSecondsAndKeepsTheLastOnAFailure) {
  core_bridge::SyncStatusView status;
  status.online = true;
  status.pending_count = 3;
  status.auth_paused = true;
  status.freshness.text_key = QStringLiteral("sync.stale");
  fake.reply_to(fn::sync_status, ok(status));
  fake.reply_to(fn::clock_skew_minutes, ok(qint32{-7}));
  // Declared before the notifier, which is given pointers to both, so that they are destroyed
  // after it.
  frame::SharedState shared;
  frame::ManualTimerSource timers;
  OutboxNotifier outbox(core, &shared, &timers);
  // Unlike the shell notifier, this one does not read in its constructor; the first read comes
  // with the pulse below.
  EXPECT_EQ(fake.calls_of(fn::sync_status), 0);

  shared.connectivity_pulse()->bump();
  EXPECT_EQ(outbox.state(), QStringLiteral("queued"));
  EXPECT_EQ(outbox.count(), 3);
  EXPECT_TRUE(outbox.auth_paused());
  // The skew of -7 minutes is past the limit of four.
  EXPECT_TRUE(outbox.clock_banner());
  EXPECT_EQ(outbox.freshness_key(), QStringLiteral("sync.stale"));

  for (frame::TickNotifier* tick : {shared.ticks()->ticket(), shared.ticks()->delivery(), shared.ticks()->kitchen(),
                                    shared.ticks()->floor(), shared.ticks()->sync(), shared.ticks()->drawer()}) {
    tick->bump();
  }
  // One read from the pulse and one for each of the six ticks.
  EXPECT_EQ(fake.calls_of(fn::sync_status), 7);
  // A catalog tick is not among the triggers, so the count stays at 7.
  shared.ticks()->catalog()->bump();
  EXPECT_EQ(fake.calls_of(fn::sync_status), 7);

  // The manual clock stops one millisecond short of the interval: 9999 reads nothing, and the
  // 10000th brings the eighth read.
  timers.advance(std::chrono::milliseconds(9999));
  EXPECT_EQ(fake.calls_of(fn::sync_status), 7);
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(fake.calls_of(fn::sync_status), 8);
  // A second full interval reads again, so the timer repeats rather than firing once.
  timers.advance(std::chrono::milliseconds(10000));
  EXPECT_EQ(fake.calls_of(fn::sync_status), 9);

  fake.reply_to(fn::sync_status, broken());
  shared.connectivity_pulse()->bump();
  EXPECT_EQ(outbox.state(), QStringLiteral("queued"));
  EXPECT_EQ(outbox.count(), 3);
}

}  // namespace shell_state_test
}  // namespace velto::ui::shell
